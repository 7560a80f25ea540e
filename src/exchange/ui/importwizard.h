#pragma once

#include "exchange/delimitedreader.h"
#include "exchange/fieldmapping.h"
#include "exchange/importers.h"
#include "shell/mainwindowstate.h"
#include "shell/messageboxflag.h"
#include "shell/translatable.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class DelimitedTableModel;
class DialogButton;
class HelpService;
class ImageButton;
class ImportRun;
class ImportStatusPage;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QToolButton;

// The import wizard: source format, source file and destination (step 1), the preview of a
// delimited text file with its separator (step 2), the columns to use for the address book
// (step 2.1), the field mapping (step 3), and the importing page on which the importer runs.
// Each opening makes a new wizard; `MessageBoxUp` is raised while it is up.
class ImportWizard : public QDialog, public Translatable
{
    Q_OBJECT

public:
    enum class Page { Step1, Step2, Step21, Step3, Importing };
    enum Format { DelimitedText = 0, DatabaseFile = 1, Version2Files = 2 };
    // The open dialog of Browse: the filter of the current format and the file shown now; the
    // chosen path, or empty on Cancel.
    using FileChooser = std::function<QString(const QString &filter, const QString &current)>;

    // `context` and `help` (may be null: no F1) must outlive the wizard; missing importers do
    // nothing.
    ImportWizard(AppContext &context, const HelpService *help, Importers importers, QWidget *parent = nullptr);
    ~ImportWizard() override;

    // Opened by File > Import: the destination follows the main window's page when shown.
    void openFromMenu(MainPage page);
    // Opened by the start-up offer: the version-2 format with `importFile` preset.
    void openFromOffer(const QString &importFile);

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    void translateTexts() override;
    void reject() override;
    void done(int result) override;

    // The wizard's state, for its callers and tests.
    Page page() const;
    QString importFile() const { return m_importFile; }
    QComboBox *formatBox() const { return m_formatBox; }
    QComboBox *destinationBox() const { return m_destinationBox; }
    QComboBox *separatorBox() const { return m_separatorBox; }
    QLabel *fileLabel() const { return m_fileLabel; }
    ImageButton *browseButton() const { return m_browse; }
    QTableView *preview() const { return m_preview; }
    const DelimitedTable &previewTable() const;
    QListWidget *markList() const { return m_markList; }
    QToolButton *markAllButton() const { return m_markAll; }
    QToolButton *unmarkAllButton() const { return m_unmarkAll; }
    QListWidget *sourceList() const { return m_sourceList; }
    QListWidget *destinationList() const { return m_destinationList; }
    QListWidget *pairList() const { return m_pairList; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *deleteButton() const { return m_deleteButton; }
    QToolButton *clearButton() const { return m_clearButton; }
    QLabel *step3Text() const { return m_step3Text; }
    const FieldMapping &mapping() const { return m_mapping; }
    DialogButton *backButton() const { return m_back; }
    DialogButton *nextButton() const { return m_next; }
    DialogButton *cancelButton() const { return m_cancel; }
    ImportStatusPage *statusPage() const { return m_status; }
    // A delimited file or a version-2 folder is being read.
    bool isReading() const { return m_reader != nullptr || m_readingVersion2; }
    bool isImporting() const;
    QString importedText() const { return m_importedText; }
    QString failedText() const { return m_failedText; }

    void next();
    void back();
    void browse();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *buildStep1();
    QWidget *buildStep2();
    QWidget *buildStep21();
    QWidget *buildStep3();
    void setPage(Page page);
    void formatChanged();
    void setNextForImport(bool import);
    void showImportFile();
    ImportKind destinationKind() const;

    void startReading(Page onSuccess);
    void readSlice();
    void stopReading();
    void readVersion2Files();
    void version2FilesRead();
    void enterStep3(const QStringList &sources);
    void showMapping();
    void startDelimitedImport();
    void handOver(ImportStart start);
    void runSlice();
    void finishRun();
    void askToStop();
    void closeWizard();

    AppContext &m_context;
    const HelpService *m_help;
    Importers m_importers;
    FileChooser m_chooser;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    std::optional<MainPage> m_menuPage;
    bool m_fromOffer = false;
    bool m_shown = false;
    QString m_importFile;
    QString m_importedText;
    QString m_failedText;

    QStackedWidget *m_pages;
    // Step 1
    QLabel *m_step1Picture;
    QLabel *m_sourceOptions;
    QLabel *m_formatLabel;
    QComboBox *m_formatBox;
    QLabel *m_sourceFileLabel;
    QLabel *m_fileLabel;
    ImageButton *m_browse;
    QLabel *m_destinationLabel;
    QComboBox *m_destinationBox;
    QLabel *m_step1Title;
    QLabel *m_step1Info;
    // Step 2
    QLabel *m_previewLabel;
    QTableView *m_preview;
    DelimitedTableModel *m_previewModel;
    QLabel *m_separatorLabel;
    QComboBox *m_separatorBox;
    QLabel *m_step2Title;
    QLabel *m_step2Info;
    // Step 2.1
    QLabel *m_markLabel;
    QListWidget *m_markList;
    QToolButton *m_markAll;
    QToolButton *m_unmarkAll;
    QLabel *m_step21Title;
    QLabel *m_step21Info;
    // Step 3
    QLabel *m_sourceLabel;
    QLabel *m_destinationFieldsLabel;
    QListWidget *m_sourceList;
    QListWidget *m_destinationList;
    QListWidget *m_pairList;
    QToolButton *m_addButton;
    QToolButton *m_deleteButton;
    QToolButton *m_clearButton;
    QLabel *m_step3Title;
    QLabel *m_step3Text;
    // Importing
    ImportStatusPage *m_status;

    DialogButton *m_back;
    DialogButton *m_next;
    DialogButton *m_cancel;

    FieldMapping m_mapping;
    Page m_step3From = Page::Step2;

    // A delimited file being read in slices, and the page to show when it has been.
    std::unique_ptr<DelimitedReader> m_reader;
    bool m_readingVersion2 = false;
    QTimer m_readTimer; // looks whether the version-2 files have been read
    Page m_readingFor = Page::Step2;
    QTimer m_sliceTimer;

    // The import running on the importing page.
    std::unique_ptr<ImportJob> m_job;
    std::unique_ptr<ImportRun> m_run;
};
