#pragma once

#include "reports/reporttemplate.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class Database;
class DialogButton;
class HelpService;
class MessageBoxUpGuard;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTextDocument;
class ReportBuilder;
class ReportFieldSource;
class ReportWindow;

// The frame every template print dialog shares: "What do you want to print:" with two choices,
// the template box of its owner's templates (listed at each showing), the progress bar, OK and
// Cancel. OK checks the template, lets the dialog read its records, builds the report into the
// report window (made and centred on the dialog) and closes. `MessageBoxUp` is raised for the
// dialog's whole life.
class TemplatePrintDialog : public QDialog
{
    Q_OBJECT

public:
    struct Design
    {
        QString owner;      // ReportTemplates::notesOwner ...
        QString caption;    // the window caption as designed
        QSize size;         // client size
        int helpContext = 0;
        bool sizeable = false;
    };

    TemplatePrintDialog(AppContext *context, Design design, QWidget *parent = nullptr);
    ~TemplatePrintDialog() override;

    // Where the templates are read; the resource folder's "Templates.RPT" unless set.
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }
    void setHelp(const HelpService *help);

    QRadioButton *currentChoice() const { return m_current; }
    QRadioButton *allChoice() const { return m_all; }
    QComboBox *templateBox() const { return m_templates; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *questionLabel() const { return m_question; }
    QLabel *templateLabel() const { return m_templateLabel; }
    DialogButton *okButton() const { return m_ok; }
    // The listed template files, index for index with the template box.
    const TemplateList &templates() const { return m_list; }

    // Lists the templates again (done at each showing).
    void loadTemplates();
    // OK: builds and closes; false when it refused (a message was shown) or was stopped.
    bool print();
    // While a report is built: stops the build and keeps the dialog open.
    void reject() override;

protected:
    // Reads the records of the chosen print; false stops the print (the dialog said why).
    virtual bool prepareSource() = 0;
    virtual ReportFieldSource &source() = 0;
    // Builds the report into `report`, the report window's document; false when the build failed
    // (the dialog said why): the report window is closed and the dialog stays open.
    virtual bool buildReport(ReportBuilder &builder, const ReportTemplate &chosen, QTextDocument *report);
    // After the report is shown: reports what the read turned up (a damaged password...).
    virtual void afterBuild() {}
    // Sets the texts; the base sets the shared ones.
    virtual void translateTexts();
    // "Print current ..." picked while the list has no current record: the message, then all.
    virtual bool hasCurrentRecord() const = 0;
    // The controls whose captions get access letters, in reading order.
    virtual QList<QWidget *> captionedControls() const;

    void showEvent(QShowEvent *event) override;
    AppContext *context() const { return m_context; }
    // The record dialogs' two choices: their texts, "current" checked when the list had a record.
    void presetChoices(bool hasCurrent, const QString &currentText, const QString &allText);
    // The open database and the record the choice asks for (none: all records); null when there
    // is no database or "current" is checked without a record.
    Database *chosenRecord(std::optional<qint64> current, std::optional<qint64> *id) const;
    // Shows a read failure of the records; false, so that the print stops.
    bool readFailed(const QString &error);
    const Design &design() const { return m_design; }

private:
    void checkCurrentRecord();

    AppContext *m_context;
    Design m_design;
    std::unique_ptr<MessageBoxUpGuard> m_up;
    QString m_templateFolder;
    TemplateList m_list;
    QLabel *m_question = nullptr;
    QRadioButton *m_current = nullptr;
    QRadioButton *m_all = nullptr;
    QLabel *m_templateLabel = nullptr;
    QComboBox *m_templates = nullptr;
    QLabel *m_progressLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
    bool m_building = false;
    bool m_stopRequested = false;
};
