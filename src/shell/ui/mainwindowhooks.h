#pragma once

#include "shell/mainwindowstate.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The record commands of the workspace (lists, time grid, month calendar), reached by the main
// window's menus and keys. The workspace implements them; the defaults do nothing, so the frame
// runs before the workspace exists.
class WorkspaceCommands
{
public:
    virtual ~WorkspaceCommands() = default;
    virtual void newRecord(MainPage page) {}
    // Opens the selected record's editor, or New when nothing is selected.
    virtual void editRecord(MainPage page) {}
    virtual void deleteRecord(MainPage page) {}
    // The page's print dialog (or the refusal while the report window is open).
    virtual void printPage(MainPage page) {}
    virtual void cutRecord(MainPage page) {}
    virtual void copyRecord(MainPage page) {}
    virtual void pasteRecord(MainPage page) {}
    // The ID of the selected record on the page (the list's current row, or the first selected
    // event of the time grid); empty when nothing is selected.
    virtual QString selectedRecordId(MainPage page) const { return {}; }
    // The record clipboard holds a record of the page's kind.
    virtual bool clipboardHolds(MainPage page) const { return false; }
    // A page was chosen: the appointments page queries the selected day again.
    virtual void pageSelected(MainPage page) {}
    // Lists the selected day again (the day list's display types changed).
    virtual void refreshSelectedDay() {}
    // Shows the address list's titles again (default or custom titles).
    virtual void refreshAddressList() {}
    virtual void goToToday() {}
    // Closes the record preview pop-up when it shows.
    virtual void closePreview() {}
    virtual void openPhoneDialer() {}
    // Writes the lists' column widths and sort orders (with the window state).
    virtual void writeListSettings() {}
};

// The frame's menu commands, in one small interface per subsystem that carries them out. Each
// subsystem registers its own with the main window (MainWindow::setCommands); the defaults do
// nothing, so the frame runs before the subsystem exists.

// The shell's own windows and services: Options, the tip, About, the newsletter, help, language.
class ShellCommands
{
public:
    virtual ~ShellCommands() = default;
    virtual void openOptions() {}
    virtual bool isOptionsVisible() const { return false; }
    virtual void openTipOfTheDay() {}
    virtual void openAbout() {}
    virtual void openNewsletter() {}
    // Opens help at a context number; false when it could not be opened.
    virtual bool showHelp(int context) { return false; }
    virtual bool showHelpContents() { return false; }
    // A language item was chosen (its name as listed).
    virtual void chooseLanguage(const QString &name) {}
    // The desktop shows a notification area, so a hidden main window can come back from the tray.
    virtual bool hasSystemTray() const { return true; }
};

// File > Pack, Backup... and Restore...
class MaintenanceCommands
{
public:
    virtual ~MaintenanceCommands() = default;
    virtual void packDatabase() {}
    virtual void backupDatabase() {}
    virtual void restoreDatabase() {}
};

// File > Import..., Export... and Add from.
class ExchangeCommands
{
public:
    virtual ~ExchangeCommands() = default;
    virtual void openImport(MainPage page) {}
    virtual void openExport(MainPage page) {}
    virtual void addFromVCard() {}
    virtual void addFromVCalendar() {}
};

// The Find and Today windows.
class FindTodayCommands
{
public:
    virtual ~FindTodayCommands() = default;
    // Find, preset to a record kind (0 appointments, 1 address book, 2 passwords, 3 notes, -1 unchanged).
    virtual void openFind(int kindIndex) {}
    virtual void openToday() {}
    // Today on a day (a double click on the month calendar).
    virtual void openTodayAt(const QDate &day) {}
};

// The start-up steps of the main window's creation that belong to other subsystems, run in the
// creation's order. The defaults do nothing; without a database subsystem no database is located
// and the database steps are skipped.
class StartupSteps
{
public:
    virtual ~StartupSteps() = default;
    // Fills File > Language and loads the chosen language file.
    virtual void loadLanguage() {}
    // The database file to open; a null string when there is no database to open.
    virtual QString locateDatabase() { return {}; }
    virtual bool databaseFileExists(const QString &path);
    // The automatic backup, before the database is opened.
    virtual void runAutoBackupIfDue(const QString &path) {}
    // Opens and upgrades the database; false when it could not (the opening reported why).
    virtual bool openDatabase(const QString &path) { return true; }
    virtual void deleteOldAppointments() {}
    // Fills every view: the selected day, the three record lists.
    virtual void refreshAllViews() {}
    virtual void addTrayIcon() {}
    virtual void reopenStickers() {}
    virtual void offerOldVersionImport() {}
};
