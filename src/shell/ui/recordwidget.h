#pragma once

#include "shell/recordwindow.h"
#include "shell/ui/windowplacement.h"

// The widget side of `RecordWindow` that every editor shares: `Window` is the editor's widget
// class (QDialog, QMainWindow...). The editor still provides its kind, ID and texts.
template <class Window>
class RecordWidget : public Window, public RecordWindow
{
public:
    using Window::Window;

    bool closeRecord() override { return this->close(); }
    void restoreAndRaise() override { restoreAndRaiseWindow(this); }
    QObject *windowObject() override { return this; }
};

// The widget side of `StickerWindow`.
template <class Window>
class StickerWidget : public Window, public StickerWindow
{
public:
    using Window::Window;

    void raiseSticker() override { this->raise(); }
    QObject *windowObject() override { return this; }
};
