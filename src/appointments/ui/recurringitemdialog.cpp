/*
 * Asks one modal question with two radio buttons and reports the answer as one of three values.
 * ask() is the whole path: it builds the dialog, sizes and centres it, runs exec() and reads
 * choice() before the dialog is destroyed. The constructor only places the controls and wires the
 * two buttons to accept and reject. The question and radio texts, the enabled state and the
 * preselection are set in showEvent(), so choice() means something only once the dialog has been
 * shown and closed.
 */
#include "appointments/ui/recurringitemdialog.h"

#include "appointments/ui/appointmentpictures.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/windowplacement.h"

#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>


RecurringItemDialog::RecurringItemDialog(Mode mode, bool occurrenceAvailable, const HelpService *help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_mode(mode)
    , m_occurrenceAvailable(occurrenceAvailable)
{
    setWindowBackground(this);
    // The Part's places at the default font; a longer translation grows the dialog.
    auto *layout = new DesignLayout(QSize(292, 143), this);
    // The window takes its size from the layout's hint and cannot be resized by hand, which is how
    // text set later can still enlarge it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 31));
    layout->addWidget(picture, QRect(8, 8, 32, 31), {});
    m_question = plainLabel(new QLabel(this));
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_question, QRect(55, 10, 232, 47), Qt::Vertical);
    m_occurrence = new QRadioButton(this);
    layout->addWidget(m_occurrence, QRect(55, 57, 233, 18));
    m_series = new QRadioButton(this);
    layout->addWidget(m_series, QRect(55, 81, 233, 17));
    auto *line = new QFrame(this);
    // No frame shape is drawn: the line is the widget's own background filling a strip one pixel
    // high, so a border would cover it.
    line->setStyleSheet(QStringLiteral("background: rgb(55,155,205); border: none;"));
    layout->addWidget(line, QRect(54, 103, 231, 1), {}, DesignLayout::Across::Stretch);
    m_ok = new DialogButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGlyph(AppointmentPictures::okGlyph());
    layout->addWidget(m_ok, QRect(105, 111, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), this);
    m_cancel->setCancel(true);
    m_cancel->setGlyph(AppointmentPictures::cancelGlyph());
    layout->addWidget(m_cancel, QRect(201, 111, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    // These set the result that choice() tests later. Escape and the title bar's close button also
    // end in reject(), so they count as a cancel.
    connect(m_ok, &DialogButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    // Each call puts its second widget right after its first, so the chain has to be built in this
    // order, from the radio buttons to Cancel.
    setTabOrder(m_occurrence, m_series);
    setTabOrder(m_series, m_ok);
    setTabOrder(m_ok, m_cancel);
    // `help` may be null, in which case no help key is installed; the check has to stay because
    // the pointer is dereferenced. The number passed on depends on the mode.
    if (help)
        installHelpKey(this, *help, mode == Mode::Open ? 7 : 8);
}

// A mode other than Open gets the delete wording, so a third mode would need its own branch here
// and in the constructor's help number.
void RecurringItemDialog::translateTexts()
{
    if (m_mode == Mode::Open) {
        setWindowTitle(uiText("Open Recurring Item", "Open Recurring Item"));
        m_question->setText(uiText("Open Recurring Item text",
                                   "This is a recurring appointment. Do you want to open only this occurrence or the "
                                   "series?"));
        m_occurrence->setText(uiText("Open this occurrence", "Open this occurrence."));
        m_series->setText(uiText("Open the series", "Open the series."));
    } else {
        setWindowTitle(uiText("Delete Recurring Item", "Delete Recurring Item"));
        m_question->setText(uiText("Delete Recurring Item text",
                                   "This is a recurring appointment. Do you want to delete only this occurrence or "
                                   "the series?"));
        m_occurrence->setText(uiText("Delete this occurrence", "Delete this occurrence."));
        m_series->setText(uiText("Delete the series", "Delete the series."));
    }
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void RecurringItemDialog::showEvent(QShowEvent *event)
{
    // Texts are filled in here and not in the constructor, so a dialog that is kept and shown
    // again follows a language change in between.
    translateTexts();
    // The occurrence is preselected at every show, unless the picked day has none.
    m_occurrence->setEnabled(m_occurrenceAvailable);
    // The two radio buttons share a parent and are therefore exclusive: checking one clears
    // whatever was picked at an earlier show.
    QRadioButton *first = m_occurrenceAvailable ? m_occurrence : m_series;
    first->setChecked(true);
    first->setFocus();
    QDialog::showEvent(event);
}

RecurringItemDialog::Choice RecurringItemDialog::choice() const
{
    // The result is Accepted only after accept() ran, so a checked radio button alone does not
    // count as an answer.
    if (result() != QDialog::Accepted)
        return Choice::Cancelled;
    // A disabled occurrence button does not count even if it is checked: with no occurrence
    // available, OK gives Series.
    return m_occurrence->isChecked() && m_occurrence->isEnabled() ? Choice::Occurrence : Choice::Series;
}

RecurringItemDialog::Choice RecurringItemDialog::ask(Mode mode, bool occurrenceAvailable, const HelpService *help,
                                                     QWidget *centreOn)
{
    RecurringItemDialog dialog(mode, occurrenceAvailable, help, centreOn);
    dialog.adjustSize();
    centreWindow(&dialog, centreOn);
    // Held across exec(), whose nested event loop keeps the rest of the program running, and
    // released on return, after choice() has been read.
    const MessageBoxUpGuard up;
    dialog.exec();
    return dialog.choice();
}
