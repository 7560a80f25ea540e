/*
 * Carries out the pack, backup and restore commands and the automatic backup at start-up. Pack and
 * restore stop while other windows are open, whereas backup has no such check. Windows shown to
 * the user go through run, which centres them and executes them modally. The callbacks plugged in
 * through the setters are optional and are skipped when unset.
 */
#include "shell/ui/databasecommands.h"

#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/databasemessages.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/autobackupwindow.h"
#include "shell/ui/backupwindow.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/restorewindow.h"
#include "shell/ui/windowplacement.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

DatabaseCommands::DatabaseCommands(AppContext &context, QWidget *mainWindow, const HelpService *help)
    : QObject(mainWindow), m_context(context), m_mainWindow(mainWindow), m_help(help)
{
}

bool DatabaseCommands::refuseWhileWindowsOpen()
{
    // Guarded pointers, because a window can be destroyed while the message box below is up; its
    // entry then turns null instead of dangling.
    QList<QPointer<QWidget>> singles;
    if (m_singleWindows) {
        for (QWidget *w : m_singleWindows())
            if (w)
                singles.append(w);
    }
    const WindowRegistry &registry = m_context.windows();
    const QList<RecordWindow *> editors = registry.openEditors();
    const QList<StickerWindow *> stickers = registry.openStickers();
    if (singles.isEmpty() && editors.isEmpty() && stickers.isEmpty())
        return false;

    showMessage(m_mainWindow, MessageKind::Warning,
                uiText("Close all windows message", "Before continuing, please close all Ambrell windows except the main window."));
    // The box ran an event loop: bring forward only what is still open.
    for (const QPointer<QWidget> &w : singles)
        if (w)
            restoreAndRaiseWindow(w);
    // The lists are fetched again because editors and stickers hold plain pointers from before the
    // message box, which may no longer be valid.
    for (RecordWindow *editor : registry.openEditors())
        editor->restoreAndRaise();
    for (StickerWindow *sticker : registry.openStickers())
        sticker->raiseSticker();
    return true;
}

int DatabaseCommands::run(QDialog &dialog, int helpContext)
{
    if (m_help)
        installHelpKey(&dialog, *m_help, helpContext);
    // Centred on the main window while it shows, else on the screen.
    const QRect area = m_mainWindow && m_mainWindow->isVisible()
                           ? m_mainWindow->frameGeometry()
                           : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    // An area starting at 200 and 1000 wide puts a 400 wide dialog at 200 + 300 = 500. Without a
    // screen the rectangle is invalid and the dialog is not moved.
    if (area.isValid())
        dialog.move(area.left() + (area.width() - dialog.width()) / 2, area.top() + (area.height() - dialog.height()) / 2);
    // Has to be a named local: it then lives until the dialog has returned, on both paths of the
    // next line.
    MessageBoxUpGuard up;
    return m_runDialog ? m_runDialog(dialog) : dialog.exec();
}

void DatabaseCommands::pack()
{
    if (refuseWhileWindowsOpen())
        return;
    Database *db = m_context.database();
    const QString path = m_context.databasePath();
    if (!db || path.isEmpty())
        return;
    // Tested before packing starts, so a read-only file gets its own message and packDatabase is
    // never called for it.
    if (!isDatabaseWritable(path)) {
        showMessage(m_mainWindow, MessageKind::Warning,
                    fillPlaceholders(uiText("Database read-only message", "Database <%f> is read-only and cannot be packed."),
                                     {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}}));
        return;
    }
    // The :: is needed: inside this class the plain name finds the member packDatabase(), which
    // takes no arguments.
    const MaintenanceResult result = ::packDatabase({*db, &m_context.events()}, path);
    // The database may fail to reopen whether or not packing worked, so this is reported
    // separately and the result is still checked below.
    if (!result.reopen.ok())
        showMessage(m_mainWindow, MessageKind::Error, databaseOpenMessage(result.reopen),
                    databaseOpenMessageRaisesFlag(result.reopen.status));
    if (!result.ok) {
        showMessage(m_mainWindow, MessageKind::Error,
                    uiText("Database pack error message", "Database was not packed.") + QLatin1Char('\n') + result.error);
        return;
    }
    showMessage(m_mainWindow, MessageKind::Information, uiText("Database packed message", "Database was packed successfully."),
                false);
}

void DatabaseCommands::backup()
{
    if (m_beforeBackup)
        m_beforeBackup();
    BackupWindow window(m_context, m_mainWindow);
    // The result is ignored because BackupWindow reports the outcome and stores the folder itself.
    run(window, 38);
}

void DatabaseCommands::restore()
{
    if (refuseWhileWindowsOpen())
        return;
    RestoreWindow window(m_context, m_mainWindow);
    // The restore needed every sticker closed; those the restored database keeps open come back
    // as at a start.
    if (run(window, 39) == QDialog::Accepted && m_afterRestore)
        m_afterRestore();
}

void DatabaseCommands::runAutoBackupIfDue(const QString &databasePath)
{
    // Leaves before any setting is touched, so a missing file does not count as an attempt.
    if (databasePath.isEmpty() || !QFileInfo(databasePath).isFile())
        return;
    SettingsStore &settings = m_context.settings();
    const AutoBackupSettings values = AutoBackupSettings::read(settings);
    // Read once, so that the due test and the recorded date agree even if midnight passes while
    // the window is open.
    const Moment today = m_context.clock().today();
    if (!values.isDue(today))
        return;

    // The window object outlives its display because its state is read afterwards. A backup that
    // failed and was then cancelled has both flags set, so no date is recorded for it.
    AutoBackupWindow window(databasePath, values.file, m_mainWindow);
    if (values.confirmation) {
        if (m_hideSplash)
            m_hideSplash();
        run(window, 13);
    } else {
        // Without confirmation the backup runs directly and run is not called, so the window is
        // not executed as a dialog.
        window.runBackup();
    }
    // A cancelled backup counts as an attempt; a failed one is tried again at the next start.
    if (window.backupDone() || (window.cancelled() && !window.backupFailed()))
        recordAutoBackupDate(settings, today);
    // The choice counts only after a finished backup. It goes to the settings and to the options
    // in memory, if loaded, which would otherwise keep the old value.
    if (window.backupDone() && window.dontShowAgain()) {
        settings.writeBool(QStringLiteral("Main/BackupConfirmation"), false);
        if (Options *options = m_context.options())
            options->general.backupConfirmation = false;
    }
    if (!settings.commit())
        showMessage(m_mainWindow, MessageKind::Error, settings.errorText());
}
