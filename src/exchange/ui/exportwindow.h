#pragma once

#include "exchange/exportformat.h"
#include "exchange/exportselection.h"
#include "shell/messageboxflag.h"
#include "shell/translatable.h"

#include <QDialog>
#include <QFileDialog>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class DatabaseExportWriter;
class DateField;
class DialogButton;
class HelpService;
class ImageButton;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QStackedWidget;

// The save dialog of the export window. Confirming a name completes it with the format's
// extension and, when that file exists, asks whether to replace it; No keeps the dialog open for
// another name. Nothing is deleted here.
class ExportSaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    ExportSaveDialog(QWidget *parent, const QString &file, ExportFormat format);
    // The chosen name with the format's extension (after an accepted run).
    QString chosenFile() const;
    void accept() override;

private:
    ExportFormat m_format;
};

// File > Export: writes the records of one page of the main window to a file, as delimited text,
// as an XML data packet or as a new database file. Each showing starts from a new window with the
// defaults: the first format, its default target in the user's "Export" folder, all records.
class ExportWindow : public QDialog, public Translatable
{
    Q_OBJECT
public:
    ExportWindow(AppContext &context, MainPage page, QWidget *parent = nullptr);
    ~ExportWindow() override;

    // F1 opens the window's help topic.
    void setHelp(const HelpService *help);
    // The ID of the record selected on a page of the main window; empty when none.
    void setSelectedRecord(std::function<QString(MainPage)> selected) { m_selectedRecord = std::move(selected); }
    // The writer of database-file exports (not owned); the default refuses.
    void setDatabaseWriter(DatabaseExportWriter *writer);
    // Runs the save dialog; exec() by default, tests drive it themselves.
    void setSaveDialogRunner(std::function<int(ExportSaveDialog &)> runner) { m_runSaveDialog = std::move(runner); }

    void translateTexts() override;

    MainPage page() const { return m_page; }
    ExportFormat format() const;
    void setFormat(ExportFormat format);
    // `ExportFileName`: the full path of the target.
    QString target() const { return m_target; }
    QString shownTarget() const;
    // The record choice of the page as the controls hold it.
    ExportSelection selection() const;
    void setAllRecords(bool all);
    void setDateRange(QDate from, QDate to);
    DateField *fromField() const { return m_from; }
    DateField *toField() const { return m_to; }
    QProgressBar *progressBar() const { return m_progress; }
    DialogButton *exportButton() const { return m_export; }
    DialogButton *cancelButton() const { return m_cancel; }
    bool isRunning() const { return m_running; }

    // The browse picture: the save dialog, then the chosen name as target.
    void browse();
    // Export: the checks, the writer, "Export completed." and closing; a refusal or a failure
    // reports and keeps the window open with the target as it was.
    void runExport();
    // Cancel, Esc and the close box; during an export they stop it first, nothing written.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void formatChanged();
    void setTarget(const QString &path);
    void updateRangeControls();
    void exportText();
    void exportDatabase();
    bool prepareTargetFolder();
    void reportCannotCreate(const QString &reason);

    AppContext &m_context;
    MainPage m_page;
    QString m_target;
    std::function<QString(MainPage)> m_selectedRecord;
    std::unique_ptr<DatabaseExportWriter> m_defaultDatabaseWriter;
    DatabaseExportWriter *m_databaseWriter;
    std::function<int(ExportSaveDialog &)> m_runSaveDialog;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    bool m_running = false;
    bool m_stopRequested = false;

    QLabel *m_formatLabel;
    QComboBox *m_formatBox;
    QLabel *m_targetLabel;
    QLabel *m_targetPath;
    ImageButton *m_browse;
    QStackedWidget *m_pages;
    QList<QLabel *> m_whatLabels;
    QList<QRadioButton *> m_allButtons;     // one per page
    QList<QRadioButton *> m_selectedButtons; // "From:" on the appointments page, else "Selected record"
    DateField *m_from;
    DateField *m_to;
    QLabel *m_toLabel;
    QLabel *m_progressLabel;
    QProgressBar *m_progress;
    DialogButton *m_export;
    DialogButton *m_cancel;
};
