/*
 * Runs a modal-style dialog that replaces the open database with a chosen backup file. The file
 * comes from setRestoreFile or the browse step, and OK passes it to DatabaseRestore, which reports
 * one status. Each status is turned into a message here; only success accepts the dialog, so after
 * a failure the user can pick another file and try again.
 */
#include "shell/ui/restorewindow.h"

#include "controls/dialogbutton.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/databasemessages.h"
#include "shell/pickerstart.h"
#include "shell/texts.h"
#include "shell/ui/backuppathfield.h"
#include "shell/ui/messagebox.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

RestoreWindow::RestoreWindow(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("RestoreWindow"));
    m_ui = buildArchiveDialog(this);

    connect(m_ui.path, &BackupPathField::browseClicked, this, &RestoreWindow::browse);
    connect(m_ui.ok, &DialogButton::clicked, this, &RestoreWindow::runRestore);
    connect(m_ui.cancel, &DialogButton::clicked, this, &QDialog::reject);
    translateTexts();
}

RestoreWindow::~RestoreWindow() = default;

void RestoreWindow::translateTexts()
{
    setWindowTitle(uiText("Restore window", "Restore"));
    m_ui.text->setText(uiText("Restore window text", "Using this dialog box you can restore the current database from the backup copy."));
    m_ui.fileLabel->setText(uiText("Restore from file text", "Restore from file:"));
    m_ui.path->setBrowseHint(uiText("Button Browse", "Browse"));
    m_ui.progressLabel->setText(uiText("Restoring text", "Restoring:"));
    m_ui.ok->setCaption(uiText("OK Button", "OK"));
    m_ui.cancel->setCaption(uiText("Cancel", "Cancel"));
}

void RestoreWindow::showEvent(QShowEvent *event)
{
    // Texts are set again at each show, so a language changed while the window was hidden is
    // picked up.
    translateTexts();
    QDialog::showEvent(event);
}

// The member is what runRestore reads; the path field only displays it, so both are set together
// here.
void RestoreWindow::setRestoreFile(const QString &file)
{
    m_restoreFile = file;
    m_ui.path->setPath(file);
}

void RestoreWindow::browse()
{
    // An injected chooser replaces the system file dialog and gets the same starting path. An
    // empty answer means cancelled and keeps the earlier choice.
    const QString start = pickerStartPath(m_restoreFile, proposedBackupFolder(m_context));
    const QString chosen =
        m_chooser ? m_chooser(start) : QFileDialog::getOpenFileName(this, QString(), start, QStringLiteral("*.cab"));
    if (!chosen.isEmpty())
        setRestoreFile(chosen);
}

void RestoreWindow::runRestore()
{
    // Without a file, OK acts as Browse and stops there; a second OK starts the restore, so the
    // user sees the chosen path first.
    if (m_restoreFile.isEmpty()) {
        browse();
        return;
    }
    Database *db = m_context.database();
    const QString databasePath = m_context.databasePath();
    if (!db || databasePath.isEmpty())
        return;
    // Three positions: 0 at the start, 1 when the restore calls back, 2 after success.
    m_ui.progress->setRange(0, 2);
    m_ui.progress->setValue(0);
    DatabaseRestore restore;
    const DatabaseRestore::Result result =
        restore.restore({*db, &m_context.events()}, databasePath, m_restoreFile, [this] { m_ui.progress->setValue(1); });

    const QString notBackup = uiText("Restore error message 2", "Selected file is not a Ambrell Backup file.");
    switch (result.status) {
    // This and the next three statuses return before the reopen check below, leaving the dialog
    // open with the file still selected.
    case DatabaseRestore::Status::Missing:
        showMessage(this, MessageKind::Warning, uiText("Restore error message 1", "Cannot find a Backup file."));
        return;
    case DatabaseRestore::Status::NotBackup:
    case DatabaseRestore::Status::Invalid:
        // The member is checked as a database too: one that is not is no backup of the program.
        showMessage(this, MessageKind::Warning, notBackup);
        return;
    // An OpenResult is filled in by hand only to get the same wording as when opening a protected
    // database.
    case DatabaseRestore::Status::PasswordProtected: {
        OpenResult refused;
        refused.status = OpenStatus::PasswordProtected;
        showMessage(this, MessageKind::Warning, databaseOpenMessage(refused));
        return;
    }
    // Both statuses go on past the switch, because the outcome of reopening has to be reported for
    // either.
    case DatabaseRestore::Status::Failed:
    case DatabaseRestore::Status::Restored: break;
    }

    // The database was closed for the swap and opened again (the old one when the swap failed).
    if (!result.reopen.ok())
        showMessage(this, MessageKind::Error, databaseOpenMessage(result.reopen), databaseOpenMessageRaisesFlag(result.reopen.status));
    // Comes after the reopen message, so a failed swap followed by a failed reopen shows two
    // errors, the reopen one first. The bar returns to 0 for another try.
    if (result.status == DatabaseRestore::Status::Failed) {
        m_ui.progress->setValue(0);
        showMessage(this, MessageKind::Error,
                    uiText("Restore error message 3", "Current database was not restored.") + QLatin1Char('\n') + result.error);
        return;
    }
    m_ui.progress->setValue(2);
    showMessage(this, MessageKind::Information, uiText("Restore message", "Current database was restored successfully."));
    accept();
}
