#pragma once

#include "shell/mainwindowstate.h"

#include <QDate>

#include <functional>

class AppContext;
class MainWindow;
class RecordDeleter;
class Workspace;

// Cut, Copy and Paste of the list menu and its keys: whole records through the record
// clipboard of the session. The new or changed rows go out on the change hub, whose views then
// select them; a Cut's delete selects the row that took the record's place.
class ClipboardCommands
{
public:
    // Removes the occurrence of a series at a day without a question (its editors close first).
    using RemoveOccurrence = std::function<bool(qint64 id, QDate day)>;

    ClipboardCommands(AppContext &context, MainWindow &window, Workspace &workspace, RecordDeleter &deleter,
                      RemoveOccurrence removeOccurrence);

    // Each returns whether it did what it was asked; nothing happens while the address book's
    // quick-search field has the focus.
    bool copy(MainPage page);
    bool cut(MainPage page);
    bool paste(MainPage page);
    // The buffer of the page's kind holds a record.
    bool holds(MainPage page) const;

private:
    bool copyRecord(MainPage page, qint64 id);
    bool ignored(MainPage page) const;

    AppContext &m_context;
    MainWindow &m_window;
    Workspace &m_workspace;
    RecordDeleter &m_deleter;
    RemoveOccurrence m_removeOccurrence;
};
