#pragma once

#include "shell/translatable.h"

#include <QDialog>

class AppContext;
class DialogButton;
class QCheckBox;
class QLabel;
class QProgressBar;

// The automatic backup at start-up: asks first when `BackupConfirmation` is on, else runs unseen
// through runBackup().
class AutoBackupWindow : public QDialog, public Translatable
{
    Q_OBJECT
public:
    AutoBackupWindow(QString databaseFile, QString cabinetFile, QWidget *parent = nullptr);

    void translateTexts() override;

    // Writes the cabinet; a failure is reported and leaves the window open for another try.
    bool runBackup();

    bool backupDone() const { return m_done; }
    bool backupFailed() const { return m_failed; }
    bool cancelled() const { return m_cancelled; }
    bool dontShowAgain() const;
    QCheckBox *dontShowAgainCheck() const { return m_dontShow; }

private:
    QString m_databaseFile;
    QString m_cabinetFile;
    bool m_done = false;
    bool m_failed = false;
    bool m_cancelled = false;
    QLabel *m_text;
    QLabel *m_progressLabel;
    QProgressBar *m_progress;
    QCheckBox *m_dontShow;
    DialogButton *m_ok;
    DialogButton *m_cancel;
};
