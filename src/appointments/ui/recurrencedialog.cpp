/*
 * Edits a recurrence through one RecurrenceDraft: handlers write what the user does into the
 * draft, and showDraft writes the draft back into the controls. While showDraft runs, m_filling is
 * set, so the handlers do not take the dialog's own writes for input. Rules that must wait until a
 * field is finished run from eventFilter when the focus leaves it. The caller passes its values to
 * setUp, shows the dialog, and after an accepted save reads the result with handBack; both the
 * draft's checks and the messages for them go through save.
 */
#include "appointments/ui/recurrencedialog.h"

#include "appointments/ui/appointmentdialogparts.h"
#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/focusleaving.h"
#include "controls/numericedit.h"
#include "controls/typededit.h"
#include "shell/optionsrules.h"
#include "shell/ui/numbercheck.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimeEdit>

namespace {

namespace Parts = AppointmentDialogParts;

// Area framed by paintEvent around the kind radios and the pages.
const QRect PatternArea(8, 62, 364, 128);
// Serves both as the geometry of the page stack and as the base of the frame painted around it, so
// the two stay together when it is changed. Positions in buildPages are relative to its corner.
const QRect PagePanel(110, 66, 258, 120);
// Lies between the last end radio, whose bottom edge is at 196 + 2 * 20 + 20 = 256, and the
// buttons, which start at 265.
constexpr int RecurrenceSeparatorY = 258;

} // namespace

// The order matters: translateTexts and connectControls use the widgets that build creates, and
// the first setUp comes last because it fills lists that need their entries by then.
RecurrenceDialog::RecurrenceDialog(const HelpService &help, const CalendarSettings &calendar, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_help(help), m_calendar(calendar)
{
    setModal(true);
    setFixedSize(380, 297);
    setWindowBackground(this);
    build();
    translateTexts();
    connectControls();
    installHelpKey(this, m_help, HelpContext);
    // Gives m_draft a value from the start, since the handlers, showDraft and draft() dereference
    // it without testing.
    setUp(RecurrenceEdit{});
}

RecurrenceDialog::~RecurrenceDialog() = default;

// --- Building -------------------------------------------------------------------------------

void RecurrenceDialog::build()
{
    m_picture = new QLabel(this);
    m_picture->setPixmap(Parts::recurrencePicture());
    m_picture->setGeometry(8, 8, 32, 32);

    m_beginLabel = Parts::label(this, 50, 9, 44);
    m_beginDate = Parts::dateField(this, 96, 8, 116, m_calendar);
    m_beginTime = Parts::timeEdit(this, 218, 8, 84);
    m_endLabel = Parts::label(this, 50, 35, 44);
    m_endDate = Parts::dateField(this, 96, 34, 116, m_calendar);
    m_endTime = Parts::timeEdit(this, 218, 34, 84);

    // The kinds and the ends of the series are two choices on the same window.
    auto *kinds = new QButtonGroup(this);
    // All seven radios have the dialog as parent, so without separate groups they would exclude
    // one another and choosing an end would uncheck the kind.
    auto *ends = new QButtonGroup(this);
    // The array position is the RecurrenceKind number: connectControls casts it back, and
    // showDraft uses it for both the radio and the page. The captions and the pages must keep the
    // same order.
    for (int k = 0; k < 4; ++k) {
        m_kindRadios[size_t(k)] = new QRadioButton(this);
        kinds->addButton(m_kindRadios[size_t(k)]);
        m_kindRadios[size_t(k)]->setGeometry(16, 72 + 24 * k, 90, 20);
    }
    m_pages = new QStackedWidget(this);
    m_pages->setGeometry(PagePanel);
    QPalette white = m_pages->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_pages->setPalette(white);
    // Without this the stack would not paint its white Window colour and the dialog's background
    // would show through.
    m_pages->setAutoFillBackground(true);
    buildPages();

    m_endOfRecurrenceLabel = Parts::label(this, 8, 197, 118);
    const char *names[] = {"doesNotEnd", "endsAfter", "endsOn"};
    // The position is the RecurrenceEnd number, as with the kinds. The rows fall at 196, 216 and
    // 236, which puts the count field beside the second radio and the date beside the third.
    for (int e = 0; e < 3; ++e) {
        m_endRadios[size_t(e)] = new QRadioButton(this);
        ends->addButton(m_endRadios[size_t(e)]);
        m_endRadios[size_t(e)]->setGeometry(128, 196 + 20 * e, 100, 20);
        m_endRadios[size_t(e)]->setObjectName(QLatin1String(names[e]));
    }
    m_countEdit = Parts::numeric(this, 230, 216, 1, RecurrenceDraft::MaxCount, 56);
    m_occurrencesLabel = Parts::label(this, 292, 217, 84);
    m_endsOn = Parts::dateField(this, 230, 236, 116, m_calendar);

    m_save = new DialogButton(this);
    m_save->setDefault(true);
    // With a width of 380, Save covers 196 to 281 and Cancel starts at 287, leaving a gap of 6
    // between them and 8 to the edge.
    m_save->setGeometry(width() - 2 * 85 - 14, 265, 85, 25);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    m_cancel->setGeometry(width() - 85 - 8, 265, 85, 25);
}

void RecurrenceDialog::buildPages()
{
    // Adding a page hands it to the stack and appends it, so the order of the calls below fixes
    // the indexes: daily 0, weekly 1, monthly 2, yearly 3. showDraft relies on this when it turns
    // the kind into an index.
    const auto page = [this] {
        auto *w = new QWidget;
        m_pages->addWidget(w);
        return w;
    };

    QWidget *daily = page();
    // The two choices on a page need no button group: they are siblings under the page, and radio
    // buttons exclude their siblings by default.
    m_everyDaysRadio = new QRadioButton(daily);
    m_everyDaysRadio->setGeometry(8, 8, 60, 20);
    m_daysEdit = Parts::numeric(daily, 70, 8, 1, RecurrenceDraft::MaxInterval, 46);
    m_daysLabel = Parts::label(daily, 122, 9, 120);
    m_everyWeekdayRadio = new QRadioButton(daily);
    m_everyWeekdayRadio->setGeometry(8, 36, 200, 20);

    QWidget *weekly = page();
    m_recurEveryLabel = Parts::label(weekly, 8, 9, 72);
    m_weeksEdit = Parts::numeric(weekly, 82, 8, 1, RecurrenceDraft::MaxInterval, 46);
    m_weeksOnLabel = Parts::label(weekly, 134, 9, 110);
    // Four boxes stand in the left column and three in the right; box 5, for example, goes to x
    // 132 and y 34 + 20 * 1 = 54. The object names count from 1, like dayBox().
    for (int box = 0; box < 7; ++box) {
        auto *check = new QCheckBox(weekly);
        check->setGeometry(box < 4 ? 8 : 132, 34 + 20 * (box % 4), 120, 20);
        check->setObjectName(QStringLiteral("dayBox%1").arg(box + 1));
        m_dayBoxes[size_t(box)] = check;
    }

    QWidget *monthly = page();
    m_monthDayRadio = new QRadioButton(monthly);
    m_monthDayRadio->setGeometry(8, 8, 50, 20);
    m_monthDayEdit = Parts::numeric(monthly, 58, 8, 1, 31, 40);
    m_ofEveryLabel1 = Parts::label(monthly, 102, 9, 48);
    m_monthDayMonthsEdit = Parts::numeric(monthly, 150, 8, 1, RecurrenceDraft::MaxInterval, 40);
    m_monthsLabel1 = Parts::label(monthly, 194, 9, 62);
    m_monthWeekdayRadio = new QRadioButton(monthly);
    m_monthWeekdayRadio->setGeometry(8, 40, 50, 20);
    m_monthWeekCombo = Parts::combo(monthly, 60, 40, 60);
    m_monthWeekdayCombo = Parts::combo(monthly, 126, 40, 110);
    m_ofEveryLabel2 = Parts::label(monthly, 60, 67, 50);
    m_monthWeekdayMonthsEdit = Parts::numeric(monthly, 112, 66, 1, RecurrenceDraft::MaxInterval, 42);
    m_monthsLabel2 = Parts::label(monthly, 158, 67, 80);

    QWidget *yearly = page();
    m_yearDayRadio = new QRadioButton(yearly);
    m_yearDayRadio->setGeometry(8, 8, 60, 20);
    m_yearMonthCombo = Parts::combo(yearly, 70, 8, 110);
    // 31 is only the starting bound; showDraft replaces it with the draft's yearlyDayBound()
    // before writing the day.
    m_yearDayEdit = Parts::numeric(yearly, 186, 8, 1, 31, 42);
    m_yearWeekdayRadio = new QRadioButton(yearly);
    m_yearWeekdayRadio->setGeometry(8, 40, 60, 20);
    m_yearWeekCombo = Parts::combo(yearly, 70, 40, 60);
    m_yearWeekdayCombo = Parts::combo(yearly, 136, 40, 110);
    m_yearWeekdayMonthCombo = Parts::combo(yearly, 70, 66, 110);
}

void RecurrenceDialog::translateTexts()
{
    // The weekday and month names always come from the locale, in the user's week order.
    const QLocale locale;
    QStringList weekdays;
    // QLocale numbers the days 1 for Monday to 7 for Sunday. With Sunday first, i = 0 gives (0 +
    // 6) % 7 + 1 = 7, Sunday, and i = 1 gives 1, Monday; otherwise i + 1 starts at Monday.
    for (int i = 0; i < 7; ++i)
        weekdays.append(locale.dayName(m_calendar.sundayFirst ? (i + 6) % 7 + 1 : i + 1, QLocale::LongFormat));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months.append(locale.monthName(m, QLocale::LongFormat));
    // The draft keeps the row as its week number, from 0 for the first to 4 for the last, so the
    // order must not change.
    const QStringList weeks = {uiText("First", "1st"), uiText("Second", "2nd"), uiText("Third", "3rd"),
                               uiText("Fourth", "4th"), uiText("Last", "Last")};
    // Clearing and refilling a list moves its current index, so signals are blocked and the old
    // index is put back; otherwise the handlers would write these passing values into the draft.
    // On the first run the index is -1, and it stays so until showDraft selects an entry.
    const auto refill = [](QComboBox *combo, const QStringList &items) {
        const int index = combo->currentIndex();
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(index);
    };
    for (QComboBox *combo : {m_monthWeekdayCombo, m_yearWeekdayCombo})
        refill(combo, weekdays);
    for (QComboBox *combo : {m_yearMonthCombo, m_yearWeekdayMonthCombo})
        refill(combo, months);
    for (QComboBox *combo : {m_monthWeekCombo, m_yearWeekCombo})
        refill(combo, weeks);
    for (int box = 0; box < 7; ++box)
        m_dayBoxes[size_t(box)]->setText(weekdays[box]);

    setWindowTitle(uiText("Advanced Recurrence options window", "Advanced Recurrence Options"));
    m_beginLabel->setText(uiText("Begin", "Begin:"));
    m_endLabel->setText(uiText("End", "End:"));
    m_kindRadios[0]->setText(uiText("Daily", "Daily"));
    m_kindRadios[1]->setText(uiText("Weekly", "Weekly"));
    m_kindRadios[2]->setText(uiText("Monthly", "Monthly"));
    m_kindRadios[3]->setText(uiText("Annually", "Annually"));
    m_everyDaysRadio->setText(uiText("Every X days option 1", "Every"));
    m_daysLabel->setText(uiText("Every X days option 2", "day(s)"));
    m_everyWeekdayRadio->setText(uiText("Every weekday option", "Every weekday"));
    m_recurEveryLabel->setText(uiText("Every X weeks option 1", "Recur every"));
    m_weeksOnLabel->setText(uiText("Every X weeks option 2", "week(s) on:"));
    m_monthDayRadio->setText(uiText("Day X of every X months option 1", "Day"));
    const QString ofEvery = uiText("Day X of every X months option 2", "of every");
    m_ofEveryLabel1->setText(ofEvery);
    m_ofEveryLabel2->setText(ofEvery);
    const QString monthsText = uiText("Day X of every X months option 3", "month(s)");
    m_monthsLabel1->setText(monthsText);
    m_monthsLabel2->setText(monthsText);
    const QString the = uiText("The X day of week of every X month option", "The");
    m_monthWeekdayRadio->setText(the);
    m_yearWeekdayRadio->setText(the);
    m_yearDayRadio->setText(uiText("Every date of the month option", "Every"));
    m_endOfRecurrenceLabel->setText(uiText("End of recurrence", "End of recurrence:"));
    m_endRadios[0]->setText(uiText("Does not end option", "Does not end"));
    m_endRadios[1]->setText(uiText("Ends after X occurrences option 1", "Ends after:"));
    m_occurrencesLabel->setText(uiText("Ends after X occurrences option 2", "occurrences"));
    m_endRadios[2]->setText(uiText("Ends on option", "Ends on:"));
    m_save->setCaption(uiText("Save", "Save"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

// --- Handlers -------------------------------------------------------------------------------

void RecurrenceDialog::connectControls()
{
    // Switching radios fires toggled twice, once for the one going off and once for the one going
    // on; only the latter runs the step. setChecked in showDraft fires it as well, hence the
    // m_filling test.
    const auto onChecked = [this](QRadioButton *radio, std::function<void(RecurrenceDraft &)> step) {
        connect(radio, &QRadioButton::toggled, this, [this, step](bool on) {
            if (on && !m_filling)
                change(step);
        });
    };
    for (int k = 0; k < 4; ++k)
        onChecked(m_kindRadios[size_t(k)], [k](RecurrenceDraft &d) { d.chooseKind(RecurrenceKind(k)); });
    onChecked(m_everyDaysRadio, [](RecurrenceDraft &d) { d.chooseDailyEveryWeekday(false); });
    onChecked(m_everyWeekdayRadio, [](RecurrenceDraft &d) { d.chooseDailyEveryWeekday(true); });
    onChecked(m_monthDayRadio, [](RecurrenceDraft &d) { d.chooseMonthlyOnWeekday(false); });
    onChecked(m_monthWeekdayRadio, [](RecurrenceDraft &d) { d.chooseMonthlyOnWeekday(true); });
    onChecked(m_yearDayRadio, [](RecurrenceDraft &d) { d.chooseYearlyOnWeekday(false); });
    onChecked(m_yearWeekdayRadio, [](RecurrenceDraft &d) { d.chooseYearlyOnWeekday(true); });
    for (int e = 0; e < 3; ++e)
        onChecked(m_endRadios[size_t(e)], [e](RecurrenceDraft &d) { d.chooseEnd(RecurrenceEnd(e)); });

    // Pattern fields and lists write the draft as they change; leaving one synchronises the end.
    const auto onNumber = [this](NumericEdit *field, std::function<void(RecurrenceDraft &, int)> write) {
        connect(field->edit(), &QLineEdit::textChanged, this, [this, field] {
            if (!m_filling)
                checkNumber(field);
        });
        // Writes the draft without calling showDraft, so the other controls do not move while a
        // number is being typed; they catch up when the field is left.
        connect(field, &NumericEdit::positionChanged, this, [this, write](int value) {
            if (!m_filling)
                write(*m_draft, value);
        });
        // The keyboard focus is in the inner line edit, not in the NumericEdit, so the filter sits
        // there and eventFilter compares against edit().
        field->edit()->installEventFilter(this);
    };
    onNumber(m_daysEdit, [](RecurrenceDraft &d, int v) { d.daily.days = v; });
    onNumber(m_weeksEdit, [](RecurrenceDraft &d, int v) { d.weekly.weeks = v; });
    onNumber(m_monthDayEdit, [](RecurrenceDraft &d, int v) { d.monthly.day = v; });
    onNumber(m_monthDayMonthsEdit, [](RecurrenceDraft &d, int v) { d.monthly.dayMonths = v; });
    onNumber(m_monthWeekdayMonthsEdit, [](RecurrenceDraft &d, int v) { d.monthly.weekdayMonths = v; });
    onNumber(m_yearDayEdit, [](RecurrenceDraft &d, int v) { d.yearly.day = v; });
    onNumber(m_countEdit, [](RecurrenceDraft &d, int v) { d.count = v; });
    // The count field is left out because leaving it runs countLeft instead. This assignment
    // replaces the whole list, so it must come before the onList calls, which append to it.
    m_syncOnLeave = {m_daysEdit->edit(), m_weeksEdit->edit(), m_monthDayEdit->edit(),
                     m_monthDayMonthsEdit->edit(), m_monthWeekdayMonthsEdit->edit(), m_yearDayEdit->edit()};

    const auto onList = [this](QComboBox *combo, std::function<void(RecurrenceDraft &, int)> write) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, write](int index) {
            // An index of -1 means that nothing is selected and must not reach the draft as a
            // position.
            if (m_filling || index < 0)
                return;
            write(*m_draft, index);
            // A choice here can bear on other controls, such as the range of the yearly day, so
            // everything is shown again at once.
            showDraft();
        });
        combo->installEventFilter(this);
        m_syncOnLeave.append(combo);
    };
    onList(m_monthWeekCombo, [](RecurrenceDraft &d, int i) { d.monthly.week = i; });
    onList(m_monthWeekdayCombo, [](RecurrenceDraft &d, int i) { d.monthly.weekday = i; });
    onList(m_yearMonthCombo, [](RecurrenceDraft &d, int i) { d.setYearlyMonth(i); });
    onList(m_yearWeekCombo, [](RecurrenceDraft &d, int i) { d.yearly.week = i; });
    onList(m_yearWeekdayCombo, [](RecurrenceDraft &d, int i) { d.yearly.weekday = i; });
    onList(m_yearWeekdayMonthCombo, [](RecurrenceDraft &d, int i) { d.yearly.weekdayMonth = i; });

    for (int box = 0; box < 7; ++box) {
        // clicked fires for the user's clicks but not for setChecked, so showDraft cannot trigger
        // it and no m_filling test is needed. The end is synchronised with the click itself, not
        // when the box is left.
        connect(m_dayBoxes[size_t(box)], &QCheckBox::clicked, this, [this, box](bool on) {
            change([box, on](RecurrenceDraft &d) {
                d.weekly.boxes[size_t(box)] = on;
                d.syncRecurrenceEnd();
            });
        });
    }

    connect(m_beginDate->editor(), &QDateTimeEdit::dateTimeChanged, this, &RecurrenceDialog::onBeginChanged);
    connect(m_beginTime, &QTimeEdit::timeChanged, this, &RecurrenceDialog::onBeginChanged);
    connect(m_beginDate, &DateField::pickedFromCalendar, this, &RecurrenceDialog::onBeginChanged);
    connect(m_endDate->editor(), &QDateTimeEdit::dateTimeChanged, this, &RecurrenceDialog::onEndChanged);
    connect(m_endTime, &QTimeEdit::timeChanged, this, &RecurrenceDialog::onEndChanged);
    connect(m_endDate, &DateField::pickedFromCalendar, this, &RecurrenceDialog::onEndChanged);
    // The "Ends on" date is only written: the count follows when the field is left.
    const auto takeEndsOn = [this] {
        if (!m_filling)
            m_draft->endDate = m_endsOn->editor()->date();
    };
    connect(m_endsOn->editor(), &QDateTimeEdit::dateTimeChanged, this, takeEndsOn);
    connect(m_endsOn, &DateField::pickedFromCalendar, this, takeEndsOn);
    m_endsOn->editor()->installEventFilter(this);

    connect(m_save, &DialogButton::clicked, this, &RecurrenceDialog::save);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
}

bool RecurrenceDialog::eventFilter(QObject *watched, QEvent *event)
{
    // showDraft can disable the very field that has the focus, which sends a FocusOut in the
    // middle of filling; the m_filling test keeps that from starting another change inside it.
    if (event->type() == QEvent::FocusOut && !m_filling) {
        // Only the user moving on counts as leaving: not a message box or the calendar taking over,
        // nor the focus going nowhere as a field is destroyed.
        if (leavesForAnotherControl(static_cast<QFocusEvent *>(event))) {
            if (watched == m_countEdit->edit())
                change([](RecurrenceDraft &d) { d.countLeft(); });
            else if (watched == m_endsOn->editor()) {
                // A text that names no date is refused by the field's own leaving, which follows:
                // taken here too, it would be refused twice.
                TypedInput *typed = TypedInput::holding(m_endsOn->editor());
                // The filter runs before the editor handles its own FocusOut, so the typed text
                // has to be taken first for onEndsOnLeft to read the date the user meant.
                if (!typed->holdsUnreadableText() && typed->takeTypedText())
                    onEndsOnLeft();
            }
            else if (m_syncOnLeave.contains(watched))
                change([](RecurrenceDraft &d) { d.syncRecurrenceEnd(); });
        }
    }
    // The event is only observed and goes on to the field, which still does its own work on losing
    // the focus.
    return QDialog::eventFilter(watched, event);
}

void RecurrenceDialog::change(const std::function<void(RecurrenceDraft &)> &step)
{
    step(*m_draft);
    // Steps touch only the draft and no widget, so the whole draft is shown afterwards and not
    // just the control that was used.
    showDraft();
}

void RecurrenceDialog::checkNumber(NumericEdit *field) { checkNumberField(this, field); }

void RecurrenceDialog::onBeginChanged()
{
    if (m_filling)
        return;
    // If the fields give no valid Moment, the draft keeps its begin and showDraft puts that back
    // into them.
    change([this](RecurrenceDraft &d) {
        if (const std::optional<Moment> begin = Moment::fromDateTime(m_beginDate->editor()->date(), m_beginTime->time()))
            d.setBegin(*begin);
    });
}

void RecurrenceDialog::onEndChanged()
{
    if (m_filling)
        return;
    // Unlike the begin, the end is not shown again, so an end before the begin may stand while the
    // user is still editing; save reports it as EndBeforeBegin.
    if (const std::optional<Moment> end = Moment::fromDateTime(m_endDate->editor()->date(), m_endTime->time()))
        m_draft->setEnd(*end);
}

void RecurrenceDialog::onEndsOnLeft()
{
    m_draft->endDate = m_endsOn->editor()->date();
    // A true result means the date was accepted. Otherwise the user gets the warning and is put
    // back into the field.
    if (m_draft->endDateLeft()) {
        showDraft();
        return;
    }
    showDraft();
    showMessage(this, MessageKind::Warning, uiText("Recurrence error message 1", "Recurrence pattern is not valid."));
    m_endsOn->editor()->setFocus();
}

// --- Showing the draft ----------------------------------------------------------------------

void RecurrenceDialog::setUp(const RecurrenceEdit &current)
{
    // Replaces the draft completely, so nothing from an earlier edit survives. sundayFirst must be
    // the same setting translateTexts used, because lists and boxes are addressed by position in
    // the week, not by day name.
    m_draft = RecurrenceDraft::open(current.pattern, current.begin, current.end, m_calendar.sundayFirst);
    showDraft();
}

RecurrenceEdit RecurrenceDialog::handBack(const RecurrencePattern &state) const
{
    // Reads the draft and not the controls, so it still works once the dialog has closed.
    return RecurrenceEdit{m_draft->begin(), m_draft->end(), m_draft->handBack(state)};
}

void RecurrenceDialog::showDraft()
{
    // The former value is restored at the end instead of false, so a call made while filling is
    // already under way does not switch the handlers back on too early.
    const bool wasFilling = m_filling;
    m_filling = true;
    const RecurrenceDraft &d = *m_draft;
    const auto number = [](NumericEdit *field, int value, bool enabled) {
        field->setPosition(value);
        // Text that already reads as the position is left alone, since writing it again would move
        // the cursor of someone typing; any other text is replaced.
        if (parseOptionsNumber(field->edit()->text()) != field->position())
            field->writePosition();
        field->parentWidget()->setEnabled(enabled); // with its frame
    };
    const auto list = [](QComboBox *combo, int index, bool enabled) {
        combo->setCurrentIndex(index);
        // The parent has to be a frame holding only this list. If it were the page itself,
        // disabling it would take the radios along, and the user could not switch back.
        combo->parentWidget()->setEnabled(enabled);
    };
    // Date and time are set one after the other, and each sends its own signal. Without m_filling
    // the first would pass a new date with an old time to the draft.
    const auto moment = [](DateField *date, QTimeEdit *time, Moment m) {
        date->editor()->setDate(m.date());
        time->setTime(m.time());
    };
    moment(m_beginDate, m_beginTime, d.begin());
    moment(m_endDate, m_endTime, d.end());

    // Checking one radio unchecks the rest of its group. All four pages are filled below,
    // including the hidden ones, so a page is already right when its kind is chosen.
    m_kindRadios[size_t(d.kind)]->setChecked(true);
    m_pages->setCurrentIndex(int(d.kind));

    (d.daily.everyWeekday ? m_everyWeekdayRadio : m_everyDaysRadio)->setChecked(true);
    number(m_daysEdit, d.daily.days, !d.daily.everyWeekday);

    // The weekly page has no alternative choice, so its interval is enabled at all times.
    number(m_weeksEdit, d.weekly.weeks, true);
    for (int box = 0; box < 7; ++box)
        m_dayBoxes[size_t(box)]->setChecked(d.weekly.boxes[size_t(box)]);

    const bool monthOnWeekday = d.monthly.onWeekday;
    (monthOnWeekday ? m_monthWeekdayRadio : m_monthDayRadio)->setChecked(true);
    number(m_monthDayEdit, d.monthly.day, !monthOnWeekday);
    number(m_monthDayMonthsEdit, d.monthly.dayMonths, !monthOnWeekday);
    list(m_monthWeekCombo, d.monthly.week, monthOnWeekday);
    list(m_monthWeekdayCombo, d.monthly.weekday, monthOnWeekday);
    number(m_monthWeekdayMonthsEdit, d.monthly.weekdayMonths, monthOnWeekday);

    const bool yearOnWeekday = d.yearly.onWeekday;
    (yearOnWeekday ? m_yearWeekdayRadio : m_yearDayRadio)->setChecked(true);
    list(m_yearMonthCombo, d.yearly.month, !yearOnWeekday);
    // The range goes first, so that the day is written against the bound that now applies and not
    // the previous one.
    m_yearDayEdit->setRange(1, d.yearlyDayBound());
    number(m_yearDayEdit, d.yearly.day, !yearOnWeekday);
    list(m_yearWeekCombo, d.yearly.week, yearOnWeekday);
    list(m_yearWeekdayCombo, d.yearly.weekday, yearOnWeekday);
    list(m_yearWeekdayMonthCombo, d.yearly.weekdayMonth, yearOnWeekday);

    m_endRadios[size_t(d.endChoice)]->setChecked(true);
    // Count and date are both filled whatever the choice, but only the one that belongs to it is
    // enabled.
    number(m_countEdit, d.count, d.endChoice == RecurrenceEnd::AfterCount);
    m_endsOn->editor()->setDate(d.endDate);
    m_endsOn->parentWidget()->setEnabled(d.endChoice == RecurrenceEnd::OnDate);
    m_filling = wasFilling;
}

// --- Save and closing -----------------------------------------------------------------------

void RecurrenceDialog::focusOn(RecurrenceFocus focus)
{
    QWidget *target = nullptr;
    switch (focus) {
    case RecurrenceFocus::DayInterval: target = m_daysEdit; break;
    case RecurrenceFocus::EndDate: target = m_endDate; break;
    // This is the first box on the page, Sunday or Monday depending on the week start.
    case RecurrenceFocus::FirstWeekday: target = m_dayBoxes[0]; break;
    case RecurrenceFocus::MonthDayInterval: target = m_monthDayMonthsEdit; break;
    case RecurrenceFocus::MonthWeekdayInterval: target = m_monthWeekdayMonthsEdit; break;
    case RecurrenceFocus::None: break;
    }
    // None leaves the focus where it is.
    if (target)
        target->setFocus();
}

void RecurrenceDialog::save()
{
    // Enter saves while a field still holds the focus: take what it shows.
    m_draft->endDate = m_endsOn->editor()->date();
    const RecurrenceDraft::SaveResult result = m_draft->save();
    // Comes before any message so that the controls show what save left in the draft, and are
    // enabled to match, when one of them is given the focus.
    showDraft();
    switch (result.status) {
    case RecurrenceDraft::SaveResult::EndBeforeBegin:
        showMessage(this, MessageKind::Warning,
                    uiText("Appointments error message #1", "The End Date is earlier than the Start Date."));
        m_endDate->setFocus();
        return;
    case RecurrenceDraft::SaveResult::EndsOnBeforeBegin:
        showMessage(this, MessageKind::Warning,
                    uiText("Recurrence error message 1", "Recurrence pattern is not valid."));
        m_endsOn->setFocus();
        return;
    case RecurrenceDraft::SaveResult::Refused:
        // Only a duration that is too long has its own text; every other refusal gets the general
        // one. The dialog stays open, and result.focus says which field to go to.
        if (result.error == RecurrenceMessage::DurationTooLong)
            showMessage(this, MessageKind::Warning,
                        uiText("Recurrence error message 3",
                               "The duration of the task must be shorter than how frequently it occurs. Shorten the "
                               "duration, or change the recurrence pattern in the Recurrence options dialog box."));
        else
            showMessage(this, MessageKind::Warning,
                        uiText("Recurrence error message 1", "Recurrence pattern is not valid."));
        focusOn(result.focus);
        return;
    case RecurrenceDraft::SaveResult::Accepted:
        break;
    }
    // This is a notice and not a refusal: the dialog closes after it. The whole mark <%d>,
    // brackets included, is the placeholder, so a day of 31 reads "fewer than 31 days".
    if (result.warning == RecurrenceMessage::ShortMonths)
        showMessage(this, MessageKind::Warning,
                    fillPlaceholders(uiText("Recurrence error message 2",
                                            "Some months have fewer than <%d> days. For these months, the occurrence "
                                            "will fall on the last day of the month."),
                                     {{QStringLiteral("<%d>"), QString::number(result.warningDay)}}));
    accept();
}

void RecurrenceDialog::showEvent(QShowEvent *event)
{
    // A window can receive several show events, for instance when it is restored, so the guard is
    // created only if there is none yet and then lasts until done.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    QDialog::showEvent(event);
}

void RecurrenceDialog::done(int result)
{
    // Accepting, cancelling and closing the window all end here. The guard goes first, so code
    // reacting to the dialog's finished signal no longer finds it held.
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void RecurrenceDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(Parts::frameColor());
    p.setBrush(Qt::NoBrush);
    // drawRect with a thin pen reaches one pixel past the right and bottom of its rectangle, so
    // the size is reduced by 1 to stay inside the area.
    p.drawRect(PatternArea.adjusted(0, 0, -1, -1));
    // The frame must lie just outside the page stack, which would cover it otherwise. The stack
    // fills x 110 to 367, and the lines fall at 109 and 368.
    p.drawRect(PagePanel.adjusted(-1, -1, 0, 0));
    p.fillRect(8, RecurrenceSeparatorY, width() - 16, 1, Parts::frameColor());
}
