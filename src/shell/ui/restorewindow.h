#pragma once

#include "shell/translatable.h"

#include "shell/ui/backuppathfield.h"

#include <QDialog>

#include <functional>

class AppContext;
class BackupPathField;
class DatabaseRestore;
class DialogButton;
class QLabel;
class QProgressBar;

// File > Restore...: replaces the open database with the one held in a backup cabinet.
class RestoreWindow : public QDialog, public Translatable
{
    Q_OBJECT
public:
    explicit RestoreWindow(AppContext &context, QWidget *parent = nullptr);
    ~RestoreWindow() override;

    void translateTexts() override;

    QString restoreFile() const { return m_restoreFile; }
    void setRestoreFile(const QString &file);

    // Asks for the cabinet, starting at the given file or folder (pickerStartPath); empty when cancelled.
    using FileChooser = std::function<QString(const QString &current)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    void browse();
    // OK: checks the cabinet and its database, swaps it in, reports and closes; every refusal
    // and failure keeps the window open.
    void runRestore();

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_context;
    QString m_restoreFile;
    FileChooser m_chooser;
    ArchiveDialogControls m_ui;
};
