#pragma once

#include "shell/ui/mainwindowhooks.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class AppContext;
class HelpService;
class QDialog;
class QWidget;

// File > Pack, File > Backup..., File > Restore... and the automatic backup of the start-up.
class DatabaseCommands : public QObject, public MaintenanceCommands
{
    Q_OBJECT
public:
    // `mainWindow` centres the windows while visible and parents the messages; `help` (optional)
    // answers F1 in the windows.
    DatabaseCommands(AppContext &context, QWidget *mainWindow, const HelpService *help = nullptr);

    // The single windows that work on the database besides the registry's lists, in the order
    // they are brought forward: Today, the appointment reminder, the birthday reminder (null or
    // left out while not open). Their owners plug in here.
    using SingleWindows = std::function<QList<QWidget *>()>;
    void setSingleWindows(SingleWindows windows) { m_singleWindows = std::move(windows); }
    // Runs a window modally; tests act on the window instead of a modal loop.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Runs before Backup's window opens (the password key's save offer).
    void setBeforeBackup(std::function<void()> before) { m_beforeBackup = std::move(before); }
    // Hides the splash window before the automatic backup's window shows.
    void setHideSplash(std::function<void()> hide) { m_hideSplash = std::move(hide); }
    // Runs after a database was restored: what the start shows of a database (its stickers).
    void setAfterRestore(std::function<void()> after) { m_afterRestore = std::move(after); }

    // True when a window other than the main one works on the database: the user has been told
    // and those windows are brought forward.
    bool refuseWhileWindowsOpen();

    void pack();
    void backup();
    void restore();
    void packDatabase() override { pack(); }
    void backupDatabase() override { backup(); }
    void restoreDatabase() override { restore(); }
    // Start-up, before the database is opened: writes the automatic backup when it is due.
    void runAutoBackupIfDue(const QString &databasePath);

private:
    int run(QDialog &dialog, int helpContext);

    AppContext &m_context;
    QPointer<QWidget> m_mainWindow;
    const HelpService *m_help;
    SingleWindows m_singleWindows;
    DialogRunner m_runDialog;
    std::function<void()> m_hideSplash;
    std::function<void()> m_beforeBackup;
    std::function<void()> m_afterRestore;
};
