#pragma once

#include "shell/translatable.h"

#include "shell/ui/backuppathfield.h"

#include <QDialog>

#include <functional>

class AppContext;
class BackupPathField;
class DialogButton;
class QLabel;
class QProgressBar;

// File > Backup...: writes a backup cabinet of the open database to a file the user names.
class BackupWindow : public QDialog, public Translatable
{
    Q_OBJECT
public:
    explicit BackupWindow(AppContext &context, QWidget *parent = nullptr);

    void translateTexts() override;

    // The cabinet to write and its folder (ending with a separator).
    QString targetFile() const { return m_targetFile; }
    QString targetFolder() const { return m_targetFolder; }

    // Asks for a file name, starting from the given one; empty when cancelled. The file dialog by
    // default; tests answer it.
    using FileChooser = std::function<QString(const QString &current)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    void browse();
    // OK: backs up, reports, stores `BackupPath` and closes; a failure keeps the window open.
    void runBackup();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setTarget(const QString &file);
    QString chooseFile(const QString &current);

    AppContext &m_context;
    QString m_targetFile;
    QString m_targetFolder;
    FileChooser m_chooser;
    ArchiveDialogControls m_ui;
};
