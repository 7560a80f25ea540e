#pragma once

class AppContext;
class HelpService;
class QWidget;

// What the rich-text editor needs of the window that hosts it.
class RichTextHost
{
public:
    virtual ~RichTextHost() = default;
    // Shift+Tab out of the General page's view goes here (the recurrence box, the note title,
    // "Hide password when typing").
    virtual QWidget *controlBeforeEditor() const = 0;
    // Ctrl+Tab out of a view goes here.
    virtual QWidget *okButton() const = 0;
    // The editor's dialogs and messages centre on this window.
    virtual QWidget *hostWindow() const = 0;
    // The run's services; none in tests (the find then keeps a history of its own, the date
    // comes from the system clock and F1 opens nothing).
    virtual AppContext *appContext() const { return nullptr; }
    virtual const HelpService *helpService() const { return nullptr; }
};
