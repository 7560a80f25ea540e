/*
 * Lays out the shared print dialog and carries a print from the chosen template to the finished
 * report window. Each showing lists the templates again, and the box keeps the order of m_list, so
 * the box index picks the file. print() checks the template, lets the subclass read its records,
 * then builds into the report window while the event loop keeps turning. During that build
 * reject() only raises m_stopRequested, which the builder's stop callback hands on.
 */
#include "reports/ui/templateprintdialog.h"

#include "controls/accessletters.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "reports/reportbuilder.h"
#include "reports/reportstyles.h"
#include "reports/ui/reportpictures.h"
#include "reports/ui/reportwindow.h"
#include "shell/appcontext.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTextDocument>

namespace {

// A one-pixel line made of background only: a QFrame without a frame shape draws nothing, so the
// colour shows through autoFillBackground.
QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(55, 155, 205));
    line->setPalette(palette);
    line->setFixedHeight(1);
    return line;
}

} // namespace

TemplatePrintDialog::TemplatePrintDialog(AppContext *context, Design design, QWidget *parent)
    : QDialog(parent, design.sizeable ? Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                            | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                                      : Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                                            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                            | Qt::CustomizeWindowHint),
      m_context(context), m_design(std::move(design)), m_up(std::make_unique<MessageBoxUpGuard>())
{
    setWindowTitle(m_design.caption);
    setWindowBackground(this);
    if (m_context)
        m_templateFolder = m_context->paths().resource(ReportTemplates::folderName);
    const int width = m_design.size.width();
    // The height above 217 is shared out: the template rows move down by a third of it, the
    // progress rows by two thirds, the buttons by all. A height of 307 gives 90 extra, so the
    // template label stands at 82 + 30 = 112, the progress label at 134 + 60 = 194 and the buttons
    // at 183 + 90 = 273.
    const int extra = m_design.size.height() - 217; // the sizeable dialog is taller by design
    auto *layout = new DesignLayout(m_design.size, this);
    if (!m_design.sizeable)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    using Across = DesignLayout::Across;
    const auto across = Qt::Horizontal | Qt::Vertical;

    auto *icon = new QLabel(this);
    icon->setPixmap(ReportPictures::toolbar(ReportPictures::Print).scaled(32, 32, Qt::KeepAspectRatio,
                                                                           Qt::SmoothTransformation));
    layout->addWidget(icon, QRect(8, 8, 32, 32), {});
    m_question = plainLabel(new QLabel(QStringLiteral("What do you want to print:"), this));
    layout->addWidget(m_question, QRect(52, 10, width - 60, 15));
    m_current = new QRadioButton(this);
    m_current->setChecked(true);
    layout->addWidget(m_current, QRect(60, 30, width - 68, 17));
    m_all = new QRadioButton(this);
    layout->addWidget(m_all, QRect(60, 50, width - 68, 17));
    layout->addWidget(rule(this), QRect(8, 74 + extra / 3, width - 16, 1), Qt::Horizontal, Across::Stretch);
    m_templateLabel = plainLabel(new QLabel(QStringLiteral("Report Template:"), this));
    layout->addWidget(m_templateLabel, QRect(8, 82 + extra / 3, width - 16, 15));
    m_templates = new QComboBox(this);
    m_templates->setEditable(false);
    m_templateLabel->setBuddy(m_templates);
    layout->addWidget(m_templates, QRect(8, 98 + extra / 3, width - 16, 21), across, Across::Stretch);
    layout->addWidget(rule(this), QRect(8, 126 + extra / 3, width - 16, 1), Qt::Horizontal, Across::Stretch);
    m_progressLabel = plainLabel(new QLabel(QStringLiteral("Printing:"), this));
    layout->addWidget(m_progressLabel, QRect(8, 134 + 2 * extra / 3, width - 16, 15));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress, QRect(8, 150 + 2 * extra / 3, width - 16, 16), Qt::Horizontal, Across::Stretch);
    layout->addWidget(rule(this), QRect(8, 174 + extra, width - 16, 1), Qt::Horizontal, Across::Stretch);
    m_ok = new DialogButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    // At a width of 300, OK spans 114 to 199 and Cancel 207 to 292, which leaves 8 pixels between
    // them and 8 at the right edge.
    layout->addWidget(m_ok, QRect(width - 186, 183 + extra, 85, 25), across, Across::KeepRight);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), this);
    m_cancel->setCancel(true);
    layout->addWidget(m_cancel, QRect(width - 93, 183 + extra, 85, 25), across, Across::KeepRight);
    if (m_design.sizeable)
        setMinimumSize(m_design.size);

    connect(m_ok, &DialogButton::clicked, this, [this] { print(); });
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    // clicked comes from the user and not from setChecked(), so presetChoices() can check this
    // button without bringing up the message.
    connect(m_current, &QRadioButton::clicked, this, [this] { checkCurrentRecord(); });
    setTabOrder(m_current, m_all);
    setTabOrder(m_all, m_templates);
    setTabOrder(m_templates, m_ok);
    setTabOrder(m_ok, m_cancel);
}

// Defined here because the header only declares MessageBoxUpGuard, and unique_ptr needs the
// complete type to delete it.
TemplatePrintDialog::~TemplatePrintDialog() = default;

void TemplatePrintDialog::setHelp(const HelpService *help)
{
    if (help && m_design.helpContext > 0)
        installHelpKey(this, *help, m_design.helpContext);
}

void TemplatePrintDialog::presetChoices(bool hasCurrent, const QString &currentText, const QString &allText)
{
    currentChoice()->setText(currentText);
    allChoice()->setText(allText);
    // Auto-exclusive buttons ignore setChecked(false) on the checked one, so without a current
    // record it is the next call that moves the choice to "all".
    currentChoice()->setChecked(hasCurrent);
    allChoice()->setChecked(!hasCurrent);
}

Database *TemplatePrintDialog::chosenRecord(std::optional<qint64> current, std::optional<qint64> *id) const
{
    Database *db = m_context ? m_context->database() : nullptr;
    *id = currentChoice()->isChecked() ? current : std::nullopt;
    // An empty id also means "all records", so "current" without a record must return null here;
    // otherwise the caller would print everything. With record 42, "current" gives the database
    // and 42, "all" the database and an empty id.
    if (currentChoice()->isChecked() && !current)
        return nullptr;
    return db;
}

bool TemplatePrintDialog::readFailed(const QString &error)
{
    showMessage(this, MessageKind::Error, error);
    return false;
}

void TemplatePrintDialog::translateTexts()
{
    m_question->setText(uiText("Print window text", "What do you want to print:"));
    m_templateLabel->setText(uiText("Report Template", "Report Template:"));
    m_progressLabel->setText(uiText("Printing", "Printing:"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

QList<QWidget *> TemplatePrintDialog::captionedControls() const
{
    return {m_current, m_all, m_templateLabel};
}

void TemplatePrintDialog::showEvent(QShowEvent *event)
{
    // The texts come before the access letters, since setting a caption afterwards would overwrite
    // the letter it was given.
    translateTexts();
    assignAccessLetters(captionedControls());
    loadTemplates();
    QDialog::showEvent(event);
}

void TemplatePrintDialog::loadTemplates()
{
    m_list = TemplateList::load(m_templateFolder, m_design.owner);
    m_templates->clear();
    for (const TemplateList::Entry &entry : m_list.entries())
        m_templates->addItem(entry.caption);
    // Without templates the index stays -1, which print() refuses with a message.
    if (m_templates->count() > 0)
        m_templates->setCurrentIndex(0);
}

void TemplatePrintDialog::checkCurrentRecord()
{
    if (!m_current->isChecked() || hasCurrentRecord())
        return;
    showMessage(this, MessageKind::Warning,
                uiText("Print error message 1", "Please select a record to print or print all records in this folder."));
    // Checking "all" unchecks "current" through auto-exclusivity.
    m_all->setChecked(true);
    m_all->setFocus();
}

// QDialog sends Esc and the close box here too. During a build this runs inside print()'s own
// processEvents(), so it leaves a flag and returns; the close box then has no effect, as QDialog
// ignores a close when the dialog is still visible after reject().
void TemplatePrintDialog::reject()
{
    // A build under way stops first; the dialog stays as it was before OK.
    if (m_building) {
        m_stopRequested = true;
        return;
    }
    QDialog::reject();
}

// True even for a stopped build: print() learns of the stop from the builder, and false is kept
// for a failure.
bool TemplatePrintDialog::buildReport(ReportBuilder &builder, const ReportTemplate &chosen, QTextDocument *report)
{
    builder.build(chosen, report);
    return true;
}

bool TemplatePrintDialog::print()
{
    const int index = m_templates->currentIndex();
    // Covers the empty box, whose index is -1, and a file that has gone since the list was loaded.
    if (index < 0 || index >= m_list.entries().size() || !QFileInfo::exists(m_list.entries().at(index).path)) {
        showMessage(this, MessageKind::Warning, uiText("Error message print 3", "Cannot find a report template file."));
        return false;
    }
    const QString path = m_list.entries().at(index).path;
    // Read whole before anything is built: a file broken since it was listed builds nothing.
    const std::optional<ReportTemplate> chosen = ReportTemplates::read(path);
    if (!chosen) {
        showMessage(this, MessageKind::Warning,
                    fillPlaceholders(uiText("Template damaged message", "The report template <%f> is damaged."),
                                     {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}}));
        return false;
    }
    // Comes before the report window is touched, so a refusal here leaves a report that is already
    // open as it was.
    if (!prepareSource())
        return false;
    ReportWindow *window = ReportWindow::create(m_context, this);
    ReportBuilder builder(source());
    builder.setLinkFormat(window->textStyle(ReportStyles::Jump1));
    // The first callback sets the scale, the second the position: with 200 records, 50 done fills
    // a quarter of the bar.
    builder.setProgress([this](int records) { m_progress->setRange(0, records); m_progress->setValue(0); },
                        [this](int done) { m_progress->setValue(done); });
    // The dialog answers while the report is built: Cancel (or Esc, or the close box) stops it.
    // The first record already lets the loop turn, so that a Cancel pressed at once is seen.
    QElapsedTimer sinceTurn;
    builder.setStop([this, &sinceTurn] {
        // The timer is invalid until the first turn and restarts after each one, so the time spent
        // on events does not count. If turns took no time, calls at 0, 10, 25 and 35 ms would turn
        // the loop at 0 and 35.
        if (!sinceTurn.isValid() || sinceTurn.elapsed() >= 30) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
            sinceTurn.start();
        }
        return m_stopRequested;
    });
    m_building = true;
    // Cleared for each build, or a Cancel from the previous one would stop this one at its first
    // check.
    m_stopRequested = false;
    // The loop turns during the build, so a second click on OK would otherwise enter print()
    // again. Cancel stays enabled to stop it.
    m_ok->setEnabled(false);
    m_templates->setEnabled(false);
    // Built straight into the window's document: the build keeps its layout idle until the end,
    // so a staging copy would only copy the whole report once more.
    const bool built = buildReport(builder, *chosen, window->beginReport().document());
    // The window shows after a turn of the loop of its own; a Cancel in that turn still stops
    // the build rather than closing the dialog.
    const bool stopped = builder.wasStopped() || (built && builder.stopRequested());
    m_building = false;
    m_ok->setEnabled(true);
    m_templates->setEnabled(true);
    if (!built || stopped) {
        // beginReport() has already emptied the document, so what is left is at best part of a
        // report. The window closes even if it was open before this print.
        window->close();
        m_progress->setValue(m_progress->minimum());
        return false;
    }
    window->finishReport();
    // Runs before accept(), while the dialog is still open and can be the parent of a message.
    afterBuild();
    accept();
    return true;
}
