#include "shell/ui/backupwindow.h"

#include "controls/dialogbutton.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/databasebackup.h"
#include "shell/databasemessages.h"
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
                          | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("BackupWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    layout->addWidget(separatorLine(this));
    m_fileLabel = new QLabel(this);
    layout->addWidget(m_fileLabel);
    m_path = new BackupPathField(this);
    layout->addWidget(m_path);
    m_progressLabel = new QLabel(this);
    layout->addWidget(m_progressLabel);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(16);
    m_progress->setRange(0, 2);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    layout->addWidget(separatorLine(this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new DialogButton(this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_cancel = new DialogButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setCancel(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setFixedSize(400, 236);

    connect(m_path, &BackupPathField::browseClicked, this, &BackupWindow::browse);
    connect(m_ok, &DialogButton::clicked, this, &BackupWindow::runBackup);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);

    translateTexts();
    const QString databasePath =
        m_context.databasePath().isEmpty() && m_context.database() ? m_context.database()->path() : m_context.databasePath();
    const QString autoBackupFile = m_context.options() ? m_context.options()->general.autoBackupFile
                                                       : m_context.settings().readString(QStringLiteral("Main/BackupFile"));
    const QString folder =
        backupTargetFolder(m_context.settings().readString(QStringLiteral("Main/BackupPath")), autoBackupFile, m_context.paths());
    setTarget(folder + defaultBackupFileName(databasePath, m_context.clock().today()));
}

void BackupWindow::translateTexts()
{
    setWindowTitle(uiText("Backup options", "Backup"));
    m_text->setText(uiText("Backup window text", "Using this dialog box you can create a backup copy of the current database."));
    m_fileLabel->setText(uiText("Backup file", "Backup file:"));
    m_path->setBrowseHint(uiText("Button Browse", "Browse"));
    m_progressLabel->setText(uiText("Backuping text", "Backing Up:"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void BackupWindow::showEvent(QShowEvent *event)
{
    translateTexts();
    QDialog::showEvent(event);
}

void BackupWindow::setTarget(const QString &file)
{
    m_targetFile = file;
    m_targetFolder = QFileInfo(file).absolutePath();
    if (!m_targetFolder.endsWith(QLatin1Char('/')))
        m_targetFolder += QLatin1Char('/');
    m_path->setPath(file);
}

QString BackupWindow::chooseFile(const QString &current)
{
    if (m_chooser)
        return m_chooser(current);
    return QFileDialog::getSaveFileName(this, QString(), current, QStringLiteral("*.cab"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void BackupWindow::browse()
{
    QString current = m_targetFile;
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
    if (m_path->shownText().isEmpty()) {
        browse();
        return;
    }
    Database *db = m_context.database();
    const QString databasePath = m_context.databasePath().isEmpty() && db ? db->path() : m_context.databasePath();
    if (!db || databasePath.isEmpty())
        return;
    m_progress->setRange(0, 2);
    m_progress->setValue(0);
    const MaintenanceResult result =
        backupDatabase(*db, databasePath, m_targetFile, [this] { m_progress->setValue(m_progress->value() + 1); });
    if (result.reopen.ok())
        emit m_context.events().databaseReopened();
    else
        showMessage(this, MessageKind::Error, databaseOpenMessage(result.reopen), databaseOpenMessageRaisesFlag(result.reopen.status));
    if (!result.ok) {
        m_progress->setValue(0);
        showMessage(this, MessageKind::Error,
                    uiText("Backup error message", "Backup copy was not created.") + QLatin1Char('\n') + result.error);
        return;
    }
    showMessage(this, MessageKind::Information, uiText("Backup message", "Backup copy was created successfully."));
    SettingsStore &settings = m_context.settings();
    settings.writeString(QStringLiteral("Main/BackupPath"), m_targetFolder);
    if (!settings.commit())
        showMessage(this, MessageKind::Error, settings.errorText());
    accept();
}
