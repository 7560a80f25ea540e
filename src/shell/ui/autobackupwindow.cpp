/*
 * Asks for confirmation and writes the backup cabinet, or writes it without ever being shown when
 * `runBackup()` is called directly. Both ways go through `runBackup()`, which moves the progress
 * bar, reports an error and records the outcome in flags the caller reads afterwards. OK closes
 * the window only after a success; Cancel and the close box set the cancelled flag.
 */
#include "shell/ui/autobackupwindow.h"

#include "controls/plainlabel.h"
#include "shell/ui/backuppathfield.h"

#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "shell/databasebackup.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

AutoBackupWindow::AutoBackupWindow(QString databaseFile, QString cabinetFile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_databaseFile(std::move(databaseFile))
    , m_cabinetFile(std::move(cabinetFile))
{
    setObjectName(QStringLiteral("AutoBackupWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *icon = plainLabel(new QLabel(this));
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    m_text = plainLabel(new QLabel(this));
    m_text->setWordWrap(true);
    top->addWidget(m_text, 1);
    layout->addLayout(top);
    m_progressLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_progressLabel);
    m_progress = stepProgressBar(this);
    layout->addWidget(m_progress);
    auto *bottom = new QHBoxLayout;
    m_dontShow = new QCheckBox(this);
    bottom->addWidget(m_dontShow, 1);
    m_ok = new DialogButton(this);
    m_ok->setDefault(true);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    layout->addLayout(bottom);
    keepDesignSize(this, QSize(420, 170));

    // After a failure the window stays open, so OK can be pressed again. The visibility test keeps
    // `accept()` from overriding the result of a window that has been closed in the meantime.
    connect(m_ok, &DialogButton::clicked, this, [this] {
        if (runBackup() && isVisible())
            accept();
    });
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    // The close box counts as Cancel.
    connect(this, &QDialog::rejected, this, [this] { m_cancelled = true; });
    // Comes last because it writes to the labels, the check box and both buttons, which must exist
    // by then.
    translateTexts();
}

void AutoBackupWindow::translateTexts()
{
    setWindowTitle(uiText("AutoBackup window", "AutoBackup"));
    m_text->setText(uiText("AutoBackup window text",
                           "Ambrell will now backup your files. Press the \"OK\" button if you want to continue."));
    m_progressLabel->setText(uiText("Backuping text", "Backuping:"));
    m_dontShow->setText(uiText("Don't show this message again option", "Don't show this message again"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

// Reads the box as it stands, whichever button closed the window. The choice is not stored here;
// that is left to the caller.
bool AutoBackupWindow::dontShowAgain() const { return m_dontShow->isChecked(); }

bool AutoBackupWindow::runBackup()
{
    // Two steps fill the bar. Each progress call from `writeBackupCabinet()` adds one, and
    // `QProgressBar` ignores values beyond its range, so a further call would leave it at 2.
    // Setting the value to 0 starts a repeated attempt from empty.
    m_progress->setRange(0, 2);
    m_progress->setValue(0);
    QString error;
    if (!writeBackupCabinet(m_databaseFile, m_cabinetFile, &error,
                            [this] { m_progress->setValue(m_progress->value() + 1); })) {
        m_failed = true;
        m_progress->setValue(0);
        // In an unseen run the dialog is hidden, so the message gets no parent instead of an
        // invisible one. The reason from `error` follows the general text on a line of its own.
        showMessage(isVisible() ? this : nullptr, MessageKind::Error,
                    uiText("Backup error message", "Backup copy was not created.") + QLatin1Char('\n') + error);
        return false;
    }
    m_done = true;
    return true;
}
