/*
 * Lets the user choose a target file and writes the backup of the open database to it. The
 * constructor builds the shared controls and proposes a target; browse can replace it, and both go
 * through setTarget so that the file, its folder and the displayed path stay in step. runBackup
 * works from those members and reports the outcome in message boxes. Only a successful backup
 * stores the folder and accepts the dialog.
 */
#include "shell/ui/backupwindow.h"

#include "controls/dialogbutton.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/databasemessages.h"
#include "shell/pickerstart.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/backuppathfield.h"
#include "shell/ui/messagebox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

BackupWindow::BackupWindow(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("BackupWindow"));
    // Fills m_ui, which the connections, translateTexts and setTarget below all dereference, so it
    // has to come first.
    m_ui = buildArchiveDialog(this);

    connect(m_ui.path, &BackupPathField::browseClicked, this, &BackupWindow::browse);
    connect(m_ui.ok, &DialogButton::clicked, this, &BackupWindow::runBackup);
    connect(m_ui.cancel, &DialogButton::clicked, this, &QDialog::reject);

    translateTexts();
    // The two strings are joined as they are, so the proposed folder has to end with its own
    // separator.
    setTarget(proposedBackupFolder(m_context) + defaultBackupFileName(m_context.databasePath(), m_context.clock().today()));
}

void BackupWindow::translateTexts()
{
    setWindowTitle(uiText("Backup options", "Backup"));
    m_ui.text->setText(uiText("Backup window text", "Using this dialog box you can create a backup copy of the current database."));
    m_ui.fileLabel->setText(uiText("Backup file", "Backup file:"));
    m_ui.path->setBrowseHint(uiText("Button Browse", "Browse"));
    m_ui.progressLabel->setText(uiText("Backuping text", "Backing Up:"));
    m_ui.ok->setCaption(uiText("OK Button", "OK"));
    m_ui.cancel->setCaption(uiText("Cancel", "Cancel"));
}

void BackupWindow::showEvent(QShowEvent *event)
{
    // The texts are fetched again at each show, so they need not date from construction. The
    // target is left alone.
    translateTexts();
    QDialog::showEvent(event);
}

void BackupWindow::setTarget(const QString &file)
{
    m_targetFile = file;
    m_targetFolder = QFileInfo(file).absolutePath();
    // absolutePath ends with a slash only for a root: "/x.cab" gives "/", which stays, while
    // "/home/a/x.cab" gives "/home/a" and gets one added. Qt uses forward slashes here on every
    // platform.
    if (!m_targetFolder.endsWith(QLatin1Char('/')))
        m_targetFolder += QLatin1Char('/');
    m_ui.path->setPath(file);
}

QString BackupWindow::chooseFile(const QString &current)
{
    if (m_chooser)
        return m_chooser(current);
    // The dialog's own overwrite question is off because withCabExtension may still change the
    // name; browse asks about the final name instead.
    return QFileDialog::getSaveFileName(this, QString(), current, QStringLiteral("*.cab"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void BackupWindow::browse()
{
    QString current = m_targetFile;
    // Runs until the user cancels or settles on a name; only the second case reaches setTarget, so
    // cancelling keeps the former target.
    for (;;) {
        const QString chosen = chooseFile(current);
        if (chosen.isEmpty())
            return;
        const QString name = withCabExtension(chosen);
        if (QFileInfo::exists(name)) {
            const QString question = fillPlaceholders(
                uiText("Overwrite file message", "File <%f> already exists.\n\rDo you want to replace it?"),
                {{QStringLiteral("<%f>"), QDir::toNativeSeparators(name)}});
            if (askQuestion(this, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                // No keeps the file dialog open on the same name.
                current = name;
                continue;
            }
        }
        setTarget(name);
        return;
    }
}

void BackupWindow::runBackup()
{
    // Without a target, OK only opens the file dialog. The backup needs another click, even when a
    // file was chosen.
    if (m_ui.path->shownText().isEmpty()) {
        browse();
        return;
    }
    Database *db = m_context.database();
    const QString databasePath = m_context.databasePath();
    if (!db || databasePath.isEmpty())
        return;
    // The window stays open after a failure, so a repeated attempt has to start from an empty bar.
    m_ui.progress->setRange(0, 2);
    m_ui.progress->setValue(0);
    const MaintenanceResult result =
        backupDatabase({*db, &m_context.events()}, databasePath, m_targetFile,
                       [this] { m_ui.progress->setValue(m_ui.progress->value() + 1); });
    // Reopening the database is judged apart from the backup itself, so a problem here does not
    // stop the checks below and two messages can appear in a row.
    if (!result.reopen.ok())
        showMessage(this, MessageKind::Error, databaseOpenMessage(result.reopen), databaseOpenMessageRaisesFlag(result.reopen.status));
    if (!result.ok) {
        m_ui.progress->setValue(0);
        showMessage(this, MessageKind::Error,
                    uiText("Backup error message", "Backup copy was not created.") + QLatin1Char('\n') + result.error);
        return;
    }
    showMessage(this, MessageKind::Information, uiText("Backup message", "Backup copy was created successfully."));
    SettingsStore &settings = m_context.settings();
    settings.writeString(QStringLiteral("Main/BackupPath"), m_targetFolder);
    // A failed commit is reported, but the backup already exists, so the dialog is accepted all
    // the same.
    if (!settings.commit())
        showMessage(this, MessageKind::Error, settings.errorText());
    accept();
}
