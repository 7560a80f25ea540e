/*
 * Shows one appointment for editing, tracks what the user changes and saves it. fill() loads a
 * state into m_state and the controls; currentState() reads title, reminder, priority and
 * completion back from the controls over a copy of m_state, where dates, recurrence and alarm are
 * kept current as they change. The m_filling flag and signal blockers keep loading from counting
 * as an edit. storeRecord() saves the state and then makes m_state describe the stored row.
 * unsavedEdit() and applyRecovered() move an unsaved edit through a byte stream and have to agree
 * on its field order.
 */
#include "appointments/ui/appointmenteditor.h"

#include "appointments/appointmentsave.h"
#include "appointments/ui/appointmentpictures.h"
#include "appointments/ui/appointmenteditordialogs.h"
#include "controls/datefield.h"
#include "controls/timefield.h"
#include "controls/typededit.h"
#include "controls/dialogbutton.h"
#include "controls/linefield.h"
#include "controls/plainlabel.h"
#include "controls/tabbutton.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "data/recordkind.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "shell/ui/numbercheck.h"
#include "shell/languagetable.h"
#include "shell/settingsstore.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/optionswidgets.h"
#include "shell/ui/windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QSignalBlocker>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int HelpContext = 7;
const QColor FrameBlue(55, 155, 205);

// The priority items: highlight or white, the picture at the top left, the text 20 pixels in.
class PriorityDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected ? option.palette.color(QPalette::Highlight) : QColor(Qt::white);
        p->fillRect(option.rect, back);
        // The pictures exist for rows 0 to 2 only, so a further item would be drawn with its text
        // alone.
        if (index.row() >= 0 && index.row() < 3)
            p->drawPixmap(option.rect.topLeft(), AppointmentPictures::priorityPicture(index.row()));
        p->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        const QRect text = option.rect.adjusted(20, 0, 0, 0);
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 15));
        return size;
    }
};

QToolButton *pictureButton(const QString &text)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    return button;
}

void refill(QComboBox *box, const QStringList &items) { refillChoices(box, items); }

void setTime(QTimeEdit *edit, Moment m)
{
    // Without the blocker, timeChanged would run beginChanged() or endChanged() while a date and
    // its time are still being set one after the other, and a new date paired with an old time
    // would end up in m_state.
    const QSignalBlocker block(edit);
    edit->setTime(m.time());
}

void setDate(DateField *field, Moment m)
{
    // dateTimeChanged is connected on the inner editor, so that is the object to block, not the
    // DateField around it.
    const QSignalBlocker block(field->editor());
    field->setMoment(m.dateOf());
}

Moment momentOf(const DateField *date, const QTimeEdit *time)
{
    // The field holds a valid date; a time it cannot take keeps the field's moment.
    return Moment::fromDateTime(date->moment().date(), time->time()).value_or(date->moment());
}

RecordEditorSetup appointmentSetup()
{
    // The two captions are both strings, as are the five placement paths, so a swapped pair would
    // still compile. Keep the add caption before the edit caption.
    RecordEditorSetup setup{RecordKind::Appointment,
                            QStringLiteral("Tasks"),
                            HelpContext,
                            AppointmentEditor::designedSize(),
                            QString::fromLatin1(AddAppointmentCaption),
                            QString::fromLatin1(EditAppointmentCaption),
                            PlacementPaths{QStringLiteral("Tasks/AppWidth"), QStringLiteral("Tasks/AppHeight"),
                                           QStringLiteral("Tasks/AppLeft"), QStringLiteral("Tasks/AppTop"),
                                           QStringLiteral("Tasks/AppMaximized")}};
    return setup;
}

} // namespace

AppointmentEditor::AppointmentEditor(const AppointmentEditorServices &services)
    : RecordEditorWindow({services.context, services.help, services.mainWindow}, appointmentSetup())
    , m_services(services)
{
    buildControls();
    m_linkHint = QStringLiteral("CTRL + Click to follow link");
}

AppointmentEditor::~AppointmentEditor() = default;

void AppointmentEditor::buildControls()
{
    const Options *options = m_services.context ? m_services.context->options() : nullptr;
    m_richText = new RichTextEditor(RichTextEditor::Layout::TwoPage, this, options, this);
    // This sets the flag during a load as well, when markChanged() does nothing. That is why
    // fill() clears the flag after loading and applyRecovered() sets it by hand.
    connect(m_richText, &RichTextEditor::changed, this, [this] {
        m_descriptionEdited = true;
        markChanged();
    });

    m_pages = new RichTextPages(m_richText);
    connect(m_pages, &RichTextPages::pageShown, this, [this](RichTextEditor::Page page) {
        if (page == RichTextEditor::Page::General)
            m_title->setFocus();
    });

    m_title = new QLineEdit;
    m_title->setFrame(false);
    // The same limit of 250 is passed to fillLineField() in fill(); change both together.
    m_title->setMaxLength(250);
    // Qt sends mouse moves without a pressed button only when tracking is on, and eventFilter()
    // needs them to refresh the title's tooltip.
    m_title->setMouseTracking(true);
    m_title->installEventFilter(this);
    connect(m_title, &QLineEdit::textChanged, this, [this] { markChanged(); });

    m_beginDate = new DateField;
    m_endDate = new DateField;
    m_beginTime = new TimeField;
    m_endTime = new TimeField;
    const QString timeFormat = naiveTimeFormat(QLocale(), QLocale::ShortFormat);
    CalendarSettings calendar;
    // Without a context the calendar settings keep their defaults and no clock is set.
    if (m_services.context)
        calendar.clock = &m_services.context->clock(); // today, for a two-digit year
    for (DateField *date : {m_beginDate, m_endDate}) {
        date->setCalendarSettings(calendar);
        date->editor()->setFrame(false);
        date->editor()->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    for (QTimeEdit *time : {m_beginTime, m_endTime}) {
        // UTC has no hour skipped by daylight saving, so every time of day can be entered.
        time->setTimeSpec(Qt::UTC);
        time->setDisplayFormat(timeFormat);
        time->setFrame(false);
    }
    // A begin can change through the typed date, the calendar or the time. All three signals lead
    // to beginChanged(), which reads date and time together, so it does not matter which one
    // arrived. The end is wired in the same way.
    connect(m_beginDate->editor(), &QDateTimeEdit::dateTimeChanged, this, [this] { beginChanged(); });
    connect(m_beginDate, &DateField::pickedFromCalendar, this, [this] { beginChanged(); });
    connect(m_beginTime, &QTimeEdit::timeChanged, this, [this] { beginChanged(); });
    connect(m_endDate->editor(), &QDateTimeEdit::dateTimeChanged, this, [this] { endChanged(); });
    connect(m_endDate, &DateField::pickedFromCalendar, this, [this] { endChanged(); });
    connect(m_endTime, &QTimeEdit::timeChanged, this, [this] { endChanged(); });

    m_reminder = new QCheckBox(QStringLiteral("Remind before:"));
    m_reminder->setTristate(true);
    // A click never grays the box: grayed and unchecked become checked.
    connect(m_reminder, &QCheckBox::clicked, this, [this] {
        if (m_filling)
            return;
        reminderClicked();
    });
    m_amount = new NumericEdit;
    m_amount->setRange(0, 100);
    m_amount->setFixedSize(44, 18);
    connect(m_amount->edit(), &QLineEdit::textChanged, this, [this](const QString &t) { numberEdited(m_amount, t); });
    connect(m_amount, &NumericEdit::positionChanged, this, [this] { markChanged(); });
    m_unit = new QComboBox;
    m_unit->setFrame(false);
    // The items go in before the signal is connected: adding the first one moves the current index
    // from -1 to 0, which would otherwise call markChanged(). The index is also the value kept in
    // the state, from 0 for minutes to 3 for weeks, so the order must stay.
    m_unit->addItems({QStringLiteral("Minutes"), QStringLiteral("Hours"), QStringLiteral("Days"), QStringLiteral("Weeks")});
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
    m_alarmButton = pictureButton(QStringLiteral("..."));
    m_alarmButton->setToolTip(QStringLiteral("Advanced options"));
    m_alarmButton->setAccessibleName(QStringLiteral("Advanced options"));
    connect(m_alarmButton, &QToolButton::clicked, this, &AppointmentEditor::alarmOptions);

    m_priority = new QComboBox;
    m_priority->setFrame(false);
    m_priority->setItemDelegate(new PriorityDelegate(m_priority));
    m_priority->addItems({QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")});
    // The delegate paints the items of the drop-down list; the closed box is painted by the style,
    // which takes the picture from the item's icon.
    for (int i = 0; i < 3; ++i)
        m_priority->setItemIcon(i, AppointmentPictures::priorityPicture(i));
    connect(m_priority, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });

    m_completion = new NumericEdit;
    m_completion->setRange(0, 100);
    m_completion->setFixedSize(44, 18);
    connect(m_completion->edit(), &QLineEdit::textChanged, this,
            [this](const QString &t) { numberEdited(m_completion, t); });
    // Typing reaches this too: numberEdited() sets the position from the text, and
    // completionPosition() then applies the rule that ties completion to the reminder.
    connect(m_completion, &NumericEdit::positionChanged, this, &AppointmentEditor::completionPosition);
    m_completedButton = pictureButton(QString(QChar(0x2714)));
    m_completedButton->setToolTip(QStringLiteral("Mark as completed"));
    m_completedButton->setAccessibleName(QStringLiteral("Mark as completed"));
    connect(m_completedButton, &QToolButton::clicked, this, &AppointmentEditor::markCompletedClicked);

    m_kind = new QComboBox;
    m_kind->setFrame(false);
    m_kind->addItems({QStringLiteral("One time"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                      QStringLiteral("Monthly"), QStringLiteral("Annually")});
    // activated is sent for the user's own picks, not for setCurrentIndex(), so showing a kind
    // from code cannot open the recurrence dialog. It is also sent when the current item is picked
    // again.
    connect(m_kind, &QComboBox::activated, this, &AppointmentEditor::kindPicked);
    m_customize = pictureButton(QStringLiteral("Customize"));
    connect(m_customize, &QToolButton::clicked, this, &AppointmentEditor::customize);

    m_titleLabel = plainLabel(new QLabel(QStringLiteral("Title:")));
    m_beginLabel = plainLabel(new QLabel(QStringLiteral("Begin:")));
    m_endLabel = plainLabel(new QLabel(QStringLiteral("End:")));
    m_priorityLabel = plainLabel(new QLabel(QStringLiteral("Priority:")));
    m_completionLabel = plainLabel(new QLabel(QStringLiteral("Completion:")));
    m_kindLabel = plainLabel(new QLabel(QStringLiteral("Recurrence:")));
    m_descriptionLabel = plainLabel(new QLabel(QStringLiteral("Description:")));

    // General page.
    auto *grid = new QGridLayout(m_pages->generalPage());
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->addWidget(m_titleLabel, 0, 0);
    grid->addWidget(framedField(m_title), 0, 1, 1, 4);
    auto dateRow = [&](int row, QLabel *label, DateField *date, QTimeEdit *time) {
        grid->addWidget(label, row, 0);
        auto *box = new QHBoxLayout;
        box->setSpacing(4);
        box->addWidget(framedField(date), 3);
        box->addWidget(framedField(time), 2);
        grid->addLayout(box, row, 1, 1, 4);
    };
    dateRow(1, m_beginLabel, m_beginDate, m_beginTime);
    dateRow(2, m_endLabel, m_endDate, m_endTime);
    auto *reminderRow = new QHBoxLayout;
    reminderRow->setSpacing(4);
    reminderRow->addWidget(m_reminder);
    // The number field is fixed at 44 x 18; the frame adds one pixel on each side, which gives 46
    // x 20. The completion field below follows the same sum.
    auto *amountFrame = new BlueFrame(m_amount);
    amountFrame->setFixedSize(46, 20);
    reminderRow->addWidget(amountFrame);
    reminderRow->addWidget(framedField(m_unit), 1);
    reminderRow->addWidget(m_alarmButton);
    grid->addLayout(reminderRow, 3, 0, 1, 5);
    auto *priorityRow = new QHBoxLayout;
    priorityRow->setSpacing(4);
    priorityRow->addWidget(m_priorityLabel);
    priorityRow->addWidget(framedField(m_priority), 1);
    priorityRow->addSpacing(8);
    priorityRow->addWidget(m_completionLabel);
    auto *completionFrame = new BlueFrame(m_completion);
    completionFrame->setFixedSize(46, 20);
    priorityRow->addWidget(completionFrame);
    priorityRow->addWidget(new QLabel(QStringLiteral("%")));
    priorityRow->addWidget(m_completedButton);
    grid->addLayout(priorityRow, 4, 0, 1, 5);
    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(4);
    kindRow->addWidget(m_kindLabel);
    kindRow->addWidget(framedField(m_kind), 1);
    kindRow->addWidget(m_customize);
    grid->addLayout(kindRow, 5, 0, 1, 5);
    grid->addWidget(m_descriptionLabel, 6, 0, 1, 5);
    grid->addWidget(m_richText->generalPane(), 7, 0, 1, 5);
    // Row 7 holds the description pane and takes the spare height, so the rows above do not spread
    // out when the window grows.
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(1, 1);

    auto *box = new QVBoxLayout(contentArea());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_pages);

    // The date fields' "..." buttons and the picture buttons have no tab stop; Alt+Down opens the
    // calendar from a date field.
    m_beginDate->calendarButton()->setFocusPolicy(Qt::NoFocus);
    m_endDate->calendarButton()->setFocusPolicy(Qt::NoFocus);
    // The text's toolbars come after the buttons, so that Tab from a field still goes on to the
    // next field; each page's toolbar is passed over while the other page shows.
    QList<QPointer<QWidget>> chain{m_title, m_beginDate->editor(), m_beginTime, m_endDate->editor(), m_endTime,
                                   m_reminder, m_amount->edit(), m_unit, m_priority, m_completion->edit(), m_kind,
                                   m_richText->view(RichTextEditor::Page::General), ok(), cancel(), apply(),
                                   m_pages->generalTab(), m_pages->descriptionTab()};
    // Added only after both page tabs, and followed by the description page's text view, so the
    // chain runs through the general page, the buttons, the tabs and then the toolbars. A toolbar
    // may be null.
    for (RichTextToolbar *toolbar : {m_richText->compactToolbar(), m_richText->fullToolbar()})
        if (toolbar)
            for (QWidget *stop : toolbar->tabStops())
                chain << stop;
    chain << m_richText->view(RichTextEditor::Page::Description);
    setTabChain(chain);
}

// --- Opening ---------------------------------------------------------------------------------

AppointmentEditor *AppointmentEditor::createNew(const AppointmentEditorServices &services,
                                                const AppointmentEditorState &seed, bool startChanged)
{
    auto *editor = new AppointmentEditor(services);
    AppointmentEditorState state = seed;
    state.modeCaption = QString::fromLatin1(AddAppointmentCaption);
    // A seed may carry the ID of an existing appointment. Dropping it here makes the first save
    // add a row instead of overwriting that one.
    state.recordId.reset();
    editor->fill(state);
    editor->showEditor();
    // Has to come after fill(), because markChanged() is ignored while m_filling is set.
    if (startChanged)
        editor->markChanged();
    return editor;
}

AppointmentEditor *AppointmentEditor::createForRecord(const AppointmentEditorServices &services,
                                                      const AppointmentRecord &record)
{
    auto *editor = new AppointmentEditor(services);
    const Options *options = services.context ? services.context->options() : nullptr;
    // The sound file and play setting come from the options; without options they are an empty
    // name and false.
    editor->fill(AppointmentEditorRules::fromRecord(record, options ? options->appointments.soundFile : QString(),
                                                    options && options->appointments.playSound));
    editor->showEditor();
    // The editor is shown first so that the warnings appear over a visible window. A record with
    // both kinds of damage gives two messages, the date first.
    if (editor->m_state.hasDamagedDate())
        editor->warn(storedDateDamagedMessage());
    if (editor->m_descriptionDamaged)
        editor->warn(storedTextDamagedMessage());
    return editor;
}

void AppointmentEditor::fill(const AppointmentEditorState &state)
{
    // While this is set, markChanged(), beginChanged(), endChanged() and completionPosition() do
    // nothing, so loading neither marks the editor changed nor shifts the end. It is a plain flag
    // and not a counter: a fill() nested in another would clear it for the outer one too early.
    m_filling = true;
    m_state = state;
    setModeText(state.modeCaption);
    // ID 0 stands for an appointment that has no row yet.
    setRecordId(state.recordId.value_or(0));
    {
        const QSignalBlocker block(m_title);
        // The answer is held until the first successful save, when storeRecord() tells the user
        // and clears it.
        m_valueCut = fillLineField(m_title, state.title, 250);
        m_title->setToolTip(plainToolTip(m_title->text()));
    }
    // A failed load does not stop the opening. The bytes stay in m_state.description, and
    // createForRecord() gives the warning once the window is shown.
    m_descriptionDamaged = !m_richText->load(state.description);
    m_descriptionEdited = false;
    showDates();
    setDatesEnabled(state.datesEnabled);
    {
        // The number field signals from two objects, its position and its inner line edit, so both
        // are blocked. Leaving the line edit open would send the text written below through
        // numberEdited().
        const QSignalBlocker a(m_completion), b(m_completion->edit());
        m_completion->setPosition(state.completion);
        m_completion->writePosition();
    }
    {
        const QSignalBlocker a(m_priority);
        m_priority->setCurrentIndex(state.priority);
    }
    setBox(state.reminderBox);
    {
        const QSignalBlocker a(m_amount), b(m_amount->edit()), c(m_unit);
        m_amount->setPosition(state.amount);
        m_amount->writePosition();
        m_unit->setCurrentIndex(state.unit);
    }
    {
        const QSignalBlocker a(m_kind);
        m_kind->setCurrentIndex(state.kind());
    }
    m_filling = false;
}

void AppointmentEditor::showing()
{
    translateTexts();
    updateReminderControls();
    m_richText->showStarted();
    showPage(RichTextEditor::Page::General);
    m_title->setFocus();
}

// --- State -----------------------------------------------------------------------------------

AppointmentEditorState AppointmentEditor::currentState() const
{
    // Starts from m_state because begin, end, recurrence, alarm and datesEnabled are kept there
    // and not read from the controls. The description in the copy is the stored one; edited text
    // has to be fetched from m_richText, as unsavedEdit() and storeRecord() do.
    AppointmentEditorState s = m_state;
    s.title = m_title->text();
    s.reminderBox = box();
    s.amount = m_amount->position();
    s.unit = m_unit->currentIndex();
    s.priority = m_priority->currentIndex();
    s.completion = m_completion->position();
    return s;
}

// --- Kept changes ----------------------------------------------------------------------------

namespace {

// Goes first in the stream, and applyRecovered() refuses any other number. Raise it whenever a
// field is added, removed, moved or changes its type, or old bytes would be read into the wrong
// fields.
constexpr quint32 RecoveryStateVersion = 1;

void writeMoment(QDataStream &out, const std::optional<Moment> &moment)
{
    // An empty moment is written as false and 0, so the flag and the 64-bit number are both
    // present in either case and readMoment() can read them without branching.
    out << moment.has_value() << (moment ? moment->msecs() : qint64(0));
}

std::optional<Moment> readMoment(QDataStream &in)
{
    // The start values make a moment read from an exhausted stream come out empty;
    // applyRecovered() also sees the failure in the stream's status.
    bool has = false;
    qint64 ms = 0;
    in >> has >> ms;
    return has ? std::optional<Moment>(Moment::fromMSecs(ms)) : std::nullopt;
}

} // namespace

std::optional<RecoveredEdit> AppointmentEditor::unsavedEdit() const
{
    if (!isDirty())
        return std::nullopt;
    const AppointmentEditorState s = currentState();
    RecoveredEdit edit;
    edit.kind = RecordKind::Appointment;
    edit.recordId = recordId();
    edit.title = s.title;
    QDataStream out(&edit.state, QIODevice::WriteOnly);
    // Fixes how Qt encodes strings and byte arrays, so the bytes stay readable under a later Qt.
    // applyRecovered() sets the same version.
    out.setVersion(QDataStream::Qt_6_4);
    out << RecoveryStateVersion << s.title << m_descriptionEdited;
    // The text is written only if edited, and the flag written just before tells the reader
    // whether a byte array follows. Without an edit the recovered editor goes on using the stored
    // description.
    if (m_descriptionEdited)
        out << m_richText->store();
    writeMoment(out, s.begin);
    writeMoment(out, s.end);
    // Enums and ints are cast to fixed widths that match the local variables in applyRecovered().
    // r.weekDays further down has no cast and is read back into the same member, so a new type for
    // that member would change the format.
    out << qint32(s.reminderBox) << qint32(s.amount) << qint32(s.unit) << qint32(s.priority) << qint32(s.completion);
    const RecurrencePattern &r = s.recurrence;
    out << quint8(r.repeat) << qint32(r.countVal) << r.weekDays << qint32(r.dayM) << qint32(r.monthY)
        << qint32(r.wNum) << qint32(r.dow) << quint8(r.perType) << qint32(r.repeatCount);
    writeMoment(out, r.perDate);
    out << s.alarm.playSound << s.alarm.soundFile << s.alarm.alarmAction << s.alarm.alarmTasks << s.datesEnabled;
    writeMoment(out, s.damagedBeginShown);
    writeMoment(out, s.damagedEndShown);
    return edit;
}

bool AppointmentEditor::applyRecovered(const QByteArray &state)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    in >> version;
    // Nothing in the editor has been touched at this point, nor before the larger check below:
    // everything goes into locals first, so false leaves the editor as it was.
    if (version != RecoveryStateVersion)
        return false;
    // The editor keeps what it shows of the stored row: its ID, mode and stored description.
    AppointmentEditorState s = currentState();
    bool descriptionEdited = false;
    QByteArray description;
    in >> s.title >> descriptionEdited;
    if (descriptionEdited)
        in >> description;
    const std::optional<Moment> begin = readMoment(in);
    const std::optional<Moment> end = readMoment(in);
    qint32 box = 0, amount = 0, unit = 0, priority = 0, completion = 0;
    in >> box >> amount >> unit >> priority >> completion;
    RecurrencePattern &r = s.recurrence;
    quint8 repeat = 0, perType = 0;
    qint32 countVal = 0, dayM = 0, monthY = 0, wNum = 0, dow = 0, repeatCount = 0;
    in >> repeat >> countVal >> r.weekDays >> dayM >> monthY >> wNum >> dow >> perType >> repeatCount;
    r.perDate = readMoment(in);
    in >> s.alarm.playSound >> s.alarm.soundFile >> s.alarm.alarmAction >> s.alarm.alarmTasks >> s.datesEnabled;
    s.damagedBeginShown = readMoment(in);
    s.damagedEndShown = readMoment(in);
    // One check after the last read is enough, because QDataStream keeps its error state once a
    // read fails. Begin and end have to be present, while the other moments may be empty. The
    // three codes are compared with the last value of their enum before they are cast further
    // down, so no cast yields a value outside it.
    if (in.status() != QDataStream::Ok || !begin || !end || box < 0 || box > int(ReminderBox::Grayed)
        || repeat > quint8(RepeatCode::Unknown) || perType > quint8(SeriesEnd::OnDate))
        return false;
    s.begin = *begin;
    s.end = *end;
    s.reminderBox = ReminderBox(box);
    // Amount and completion are brought into the fields' range of 0 to 100: 130 becomes 100 and -5
    // becomes 0.
    s.amount = qBound(0, int(amount), 100);
    s.unit = unit;
    s.priority = priority;
    s.completion = qBound(0, int(completion), 100);
    r.repeat = RepeatCode(repeat);
    r.countVal = countVal;
    r.dayM = dayM;
    r.monthY = monthY;
    r.wNum = wNum;
    r.dow = dow;
    r.perType = SeriesEnd(perType);
    r.repeatCount = repeatCount;
    fill(s);
    // fill() has just loaded the stored description and cleared the edited flag, so the recovered
    // text must be loaded after it. The flag is raised last so that the next save takes the text
    // from the view and not from m_state.
    if (descriptionEdited) {
        m_filling = true;
        m_richText->load(description);
        m_filling = false;
        m_descriptionEdited = true;
    }
    updateReminderControls();
    // fill() leaves no mark of a change, so the recovered edit is marked here; otherwise
    // unsavedEdit() could report nothing for it.
    markChanged();
    return true;
}

void AppointmentEditor::markChanged()
{
    if (!m_filling)
        RecordEditorWindow::markChanged();
}

ReminderBox AppointmentEditor::box() const
{
    switch (m_reminder->checkState()) {
    case Qt::Checked: return ReminderBox::Checked;
    case Qt::PartiallyChecked: return ReminderBox::Grayed;
    case Qt::Unchecked: break;
    }
    return ReminderBox::Unchecked;
}

void AppointmentEditor::setBox(ReminderBox b)
{
    // With the box's signals blocked, the two things that depend on it are brought in line by
    // hand: m_state, from which the next click is worked out, and the controls beside the box.
    const QSignalBlocker block(m_reminder);
    m_reminder->setCheckState(b == ReminderBox::Checked  ? Qt::Checked
                              : b == ReminderBox::Grayed ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
    m_state.reminderBox = b;
    updateReminderControls();
}

void AppointmentEditor::updateReminderControls()
{
    // Grayed counts as off: amount, unit and the options button are usable only with a full check
    // mark.
    const bool on = box() == ReminderBox::Checked;
    for (QWidget *w : {static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_unit),
                       static_cast<QWidget *>(m_alarmButton)})
        w->setEnabled(on);
}

void AppointmentEditor::showDates()
{
    setDate(m_beginDate, m_state.begin);
    setTime(m_beginTime, m_state.begin);
    setDate(m_endDate, m_state.end);
    setTime(m_endTime, m_state.end);
}

void AppointmentEditor::setDatesEnabled(bool enabled)
{
    m_state.datesEnabled = enabled;
    for (QWidget *w : {static_cast<QWidget *>(m_beginDate), static_cast<QWidget *>(m_beginTime),
                       static_cast<QWidget *>(m_endDate), static_cast<QWidget *>(m_endTime)})
        w->setEnabled(enabled);
}

// --- Field rules -----------------------------------------------------------------------------

void AppointmentEditor::beginChanged()
{
    if (m_filling)
        return;
    // The rule gets the whole state because a new begin can move the end as well. Both end fields
    // are then written again from m_state, with signals blocked so that endChanged() does not run
    // in turn.
    AppointmentEditorRules::moveBegin(m_state, momentOf(m_beginDate, m_beginTime));
    setDate(m_endDate, m_state.end);
    setTime(m_endTime, m_state.end);
    markChanged();
}

void AppointmentEditor::endChanged()
{
    if (m_filling)
        return;
    // An end before the begin is accepted while editing. It is turned away later, when a
    // recurrence kind is picked, when the recurrence dialog is asked for and when saving.
    m_state.end = momentOf(m_endDate, m_endTime);
    markChanged();
}

void AppointmentEditor::kindPicked(int index)
{
    // Every kind is chosen on the begin and end typed: a refused one keeps the kind as it was.
    if (!TypedInput::takeTypedTexts(this)) {
        const QSignalBlocker block(m_kind);
        // The box already shows the new pick when this slot runs, so a refusal has to put back the
        // kind that m_state still holds.
        m_kind->setCurrentIndex(m_state.kind());
        return;
    }
    // The preset and a cancelled dialog restore everything they touched.
    const AppointmentEditorState before = m_state;
    switch (AppointmentEditorRules::chooseKind(m_state, index)) {
    case AppointmentEditorRules::KindChoice::EndBeforeBegin: {
        {
            const QSignalBlocker block(m_kind);
            m_kind->setCurrentIndex(m_state.kind());
        }
        warn(uiText("Appointments error message #1", "The End Date is earlier than the Start Date."));
        m_endDate->setFocus();
        return;
    }
    case AppointmentEditorRules::KindChoice::Unchanged: return;
    case AppointmentEditorRules::KindChoice::OneTime:
        // The begin and end fields are locked for a series, so going back to a single appointment
        // has to unlock them.
        setDatesEnabled(true);
        markChanged();
        return;
    case AppointmentEditorRules::KindChoice::OpenDialog: break;
    }
    const RecurrenceEdit current{m_state.begin, m_state.end, m_state.recurrence};
    const std::optional<RecurrenceEdit> edited =
        m_services.dialogs ? m_services.dialogs->editRecurrence(this, current) : std::nullopt;
    // A missing dialog service ends up here too and counts as a cancel. The copy was taken before
    // chooseKind() was given m_state, so putting it back undoes whatever that call changed. The
    // kind box and the locked dates are then set to match.
    if (!edited) {
        m_state = before;
        const QSignalBlocker block(m_kind);
        m_kind->setCurrentIndex(m_state.kind());
        setDatesEnabled(m_state.datesEnabled);
        return;
    }
    takeRecurrence(*edited);
}

void AppointmentEditor::customize()
{
    // The recurrence window starts from the begin and end typed: a refused one keeps it closed.
    if (!TypedInput::takeTypedTexts(this))
        return;
    // kindPicked() gets this check from chooseKind(). That call is not made here, so the order of
    // begin and end is tested directly; equal values pass.
    if (m_state.end < m_state.begin) {
        warn(uiText("Appointments error message #1", "The End Date is earlier than the Start Date."));
        m_endDate->setFocus();
        return;
    }
    const RecurrenceEdit current{m_state.begin, m_state.end, m_state.recurrence};
    const std::optional<RecurrenceEdit> edited =
        m_services.dialogs ? m_services.dialogs->editRecurrence(this, current) : std::nullopt;
    // The dialog worked on a copy, so a cancel needs no restoring here, unlike in kindPicked().
    if (!edited)
        return;
    takeRecurrence(*edited);
}

void AppointmentEditor::takeRecurrence(const RecurrenceEdit &edited)
{
    // The dialog's begin and end replace the typed ones together with the pattern. showDates()
    // comes after all three are stored and writes the fields with signals blocked, so
    // beginChanged() cannot shift the new end.
    m_state.begin = edited.begin;
    m_state.end = edited.end;
    m_state.recurrence = edited.pattern;
    showDates();
    // The begin and end of a series change through the recurrence dialog only.
    setDatesEnabled(edited.pattern.repeat == RepeatCode::Once);
    const QSignalBlocker block(m_kind);
    // The kind is taken from the accepted pattern and not from the user's pick, since the pattern
    // may be of another kind. Customize relies on this too, because there the box was not touched
    // at all.
    m_kind->setCurrentIndex(m_state.kind());
    markChanged();
}

void AppointmentEditor::alarmOptions()
{
    if (!m_services.dialogs)
        return;
    if (const std::optional<AlarmState> alarm = m_services.dialogs->editAlarm(this, m_state.alarm)) {
        m_state.alarm = *alarm;
        markChanged();
    }
}

void AppointmentEditor::numberEdited(NumericEdit *field, const QString &text)
{
    // Runs on each change of the text, so a refused entry is reported at once and the last good
    // number is written back.
    const std::optional<int> value = AppointmentEditorRules::percentFromText(text);
    if (!value) {
        warn(numberRangeMessage(field->minimum(), field->maximum()));
        field->writePosition();
    } else {
        field->setPosition(*value);
        // The text is rewritten only if it differs from the plain number, for example if "07" was
        // read as 7. The rewrite sends textChanged and enters this method once more, this time
        // with "7", which matches and ends the round.
        if (text != QString::number(*value))
            field->writePosition();
    }
    markChanged();
}

void AppointmentEditor::completionPosition(int value)
{
    if (m_filling)
        return;
    // The rule works on a copy of the full state and tells whether the reminder box has to follow
    // the new completion. It is also told whether the window is visible.
    AppointmentEditorState s = currentState();
    if (AppointmentEditorRules::setCompletion(s, value, isVisible()))
        setBox(s.reminderBox);
    // Besides the box, only the completion is taken over from the copy; the rest was just read
    // from m_state and the controls.
    m_state.completion = s.completion;
    markChanged();
}

void AppointmentEditor::markCompletedClicked()
{
    // A changed position already goes through completionPosition(), which may switch the reminder
    // itself.
    m_completion->setPosition(100);
    m_completion->writePosition();
    // Tested separately, so a checked reminder also goes off when completion stood at 100 before.
    // A grayed box stays grayed.
    if (box() == ReminderBox::Checked)
        setBox(ReminderBox::Unchecked);
    markChanged();
}

void AppointmentEditor::reminderClicked()
{
    // Qt has already moved the box to the next of its three states when the click arrives. The
    // result is therefore worked out from the state before the click, which setBox() keeps in
    // m_state, and written over what Qt chose.
    setBox(clickedReminderBox(m_state.reminderBox));
    markChanged();
}

void AppointmentEditor::reminderSnoozed()
{
    // Nothing is saved here: the check mark becomes an unsaved change of this editor, and setBox()
    // enables the amount and unit with it.
    setBox(ReminderBox::Checked);
    markChanged();
}

void AppointmentEditor::markedCompleted()
{
    markCompletedClicked();
}

// --- Pages and keys --------------------------------------------------------------------------

QWidget *AppointmentEditor::controlBeforeEditor() const
{
    // Has to match the tab chain in buildControls(), where the kind box stands directly before the
    // general page's text view.
    return m_kind;
}

QWidget *AppointmentEditor::okButton() const
{
    return ok();
}

bool AppointmentEditor::ownsEnter(const QWidget *focus) const
{
    return m_richText->ownsEnter(focus) || m_richText->richTextFocused();
}

void AppointmentEditor::keyPressEvent(QKeyEvent *event)
{
    // The focused control gets the key first, so F3 arrives here only if that control leaves it.
    // It then starts a search in the description from any field and is not passed on.
    if (event->key() == Qt::Key_F3) {
        m_richText->commands()->run(EditorCommand::Find);
        return;
    }
    RecordEditorWindow::keyPressEvent(event);
}

bool AppointmentEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        // fill() sets the tooltip only once. Refreshing it as the mouse moves over the field keeps
        // it in step with what has been typed since.
        if (event->type() == QEvent::MouseMove)
            m_title->setToolTip(plainToolTip(m_title->text()));
        return QWidget::eventFilter(watched, event);
    }
    // The window's key preview.
    return RecordEditorWindow::eventFilter(watched, event);
}

// --- Texts -----------------------------------------------------------------------------------

void AppointmentEditor::translateTexts()
{
    m_linkHint = uiText("Hyperlink Hint", "CTRL + Click to follow link");
    // With no language loaded, the English texts from buildControls() stay in place. Only the link
    // hint and the window caption need setting, the caption from the mode kept in m_state.
    const bool languageLoaded = activeTextSource() != nullptr;
    if (!languageLoaded) {
        m_linkHint = QStringLiteral("CTRL + Click to follow link");
        setWindowTitle(m_state.modeCaption);
        return;
    }
    // The English of both keys is the mode's own caption.
    setWindowTitle(m_state.isEditMode()
                       ? uiText("TASKS LIST - edit appointment", "Appointments - edit appointment")
                       : uiText("TASKS LIST - add new appointment", "Appointments - add new appointment"));

    m_pages->translateTexts();
    m_titleLabel->setText(uiText("Record Title", "Title:"));
    m_beginLabel->setText(uiText("Begin", "Begin:"));
    m_endLabel->setText(uiText("End", "End:"));
    m_reminder->setText(uiText("Remind before", "Remind before:"));
    // The items must keep the order used in buildControls(), because the index itself is the
    // stored value: 2 means days in every language.
    refill(m_unit, {uiText("Minutes", "Minutes"), uiText("Hours", "Hours"), uiText("Days", "Days"),
                    uiText("Weeks", "Weeks")});
    m_alarmButton->setToolTip(plainToolTip(uiText("Advanced options", "Advanced options")));
    m_alarmButton->setAccessibleName(m_alarmButton->toolTip());
    m_priorityLabel->setText(uiText("Priority", "Priority:"));
    // Here the index also picks the picture in PriorityDelegate: 0 is high, 1 normal and 2 low.
    refill(m_priority, {uiText("Priority High", "High"), uiText("Priority Normal", "Normal"),
                        uiText("Priority Low", "Low")});
    m_completionLabel->setText(uiText("Completion", "Completion:"));
    m_completedButton->setToolTip(plainToolTip(uiText("Mark as completed", "Mark as completed")));
    m_completedButton->setAccessibleName(m_completedButton->toolTip());
    m_kindLabel->setText(uiText("Recurrence", "Recurrence:"));
    // The order has to agree with the index that m_state.kind() returns and that chooseKind()
    // receives.
    refill(m_kind, {uiText("One time", "One time"), uiText("Daily", "Daily"), uiText("Weekly", "Weekly"),
                    uiText("Monthly", "Monthly"), uiText("Annually", "Annually")});
    m_customize->setText(uiText("Customize", "Customize"));
    m_descriptionLabel->setText(uiText("Description", "Description:"));
    m_richText->translateTexts();
    translateButtons();
}

void AppointmentEditor::warn(const QString &text)
{
    showMessage(this, MessageKind::Warning, text);
}

// --- Save ------------------------------------------------------------------------------------

bool AppointmentEditor::storeRecord()
{
    AppContext *context = m_services.context;
    Database *db = context ? context->database() : nullptr;
    // One snapshot serves the whole save. The message boxes below let events run, yet both save
    // attempts and the new m_state use the same values.
    const AppointmentEditorState state = currentState();
    if (state.end < state.begin) {
        warn(uiText("Appointments error message #1", "The End Date is earlier than the Start Date."));
        m_endDate->setFocus();
        return false;
    }
    if (!db) {
        showMessage(this, MessageKind::Error,
                    uiText("Database write error message", "The change could not be saved to the database."));
        return false;
    }
    // A description loaded from a damaged or foreign value goes back byte for byte until edited.
    std::optional<QByteArray> description = state.description;
    // An empty answer from storeChecked() ends the save before anything is written, and the editor
    // keeps its changes. The assignment inside the condition is intended: it replaces the stored
    // bytes with the edited text.
    if (m_descriptionEdited && !(description = m_richText->storeChecked()))
        return false;
    const bool sundayFirst = context->localeValues().sundayFirst;
    AppointmentSaveResult result =
        AppointmentSave::save(*db, state, *description, context->clock().now(), sundayFirst);
    // The row was deleted while the editor was open. Answering No returns false with the edit
    // still in the window.
    if (result.outcome == AppointmentSaveResult::RowGone) {
        const QMessageBox::StandardButton answer = askQuestion(
            this,
            uiText("Record deleted message", "This appointment no longer exists. Save it as a new appointment?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
        // The last argument is what sets this attempt apart: it lets the same state be saved as a
        // new appointment. The row's ID is then taken from the result, not from the state.
        result = AppointmentSave::save(*db, state, *description, context->clock().now(), sundayFirst, true);
    }
    switch (result.outcome) {
    case AppointmentSaveResult::Saved: break;
    case AppointmentSaveResult::EndBeforeBegin:
        warn(uiText("Appointments error message #1", "The End Date is earlier than the Start Date."));
        m_endDate->setFocus();
        return false;
    // An example is a daily series with a reminder two days ahead, which would fall before the
    // previous day's occurrence. The focus goes to the amount, one of the two things the user can
    // change.
    case AppointmentSaveResult::ReminderTooEarly:
        warn(uiText("Appointments error message #2",
                    "The reminder for an occurrence of the task cannot be set to appear before the previous "
                    "occurrence. Shorten the reminder time or lengthen the recurrence period."));
        m_amount->setFocus();
        return false;
    // RowGone can reach this point only from the second attempt, since the first was dealt with
    // above; it is reported like any failed write.
    case AppointmentSaveResult::RowGone:
    case AppointmentSaveResult::Failed: {
        const QString text = databaseWriteFailedMessage(result.error, changesKeptInEditorText());
        showMessage(this, MessageKind::Error, text);
        return false;
    }
    }

    // Told only after a successful save, because until then the longer stored title was still in
    // the database. Clearing the flag keeps later saves quiet.
    if (m_valueCut) {
        m_valueCut = false;
        showMessage(this, MessageKind::Information, storedValueCutMessage());
    }

    // The editor now shows the stored row.
    m_state = state;
    m_state.addedOccurrences.clear(); // stored as rows of their own: never a second time
    // Keeps exactly the bytes that were written, so a later save without a new edit sends the same
    // description again.
    m_state.description = *description;
    m_descriptionEdited = false;
    m_state.recordId = result.id;
    m_state.modeCaption = QString::fromLatin1(EditAppointmentCaption);
    // The row is read back so that the next save starts from what is stored now. If reading fails,
    // the previous stored copy stays and the save still counts as done.
    if (ReadResult<std::optional<AppointmentRecord>> stored = AppointmentStore::read(*db, result.id);
        !stored.failed() && stored->has_value())
        m_state.stored = std::move(stored).value();
    if (!state.cancelledDays.isEmpty() && m_state.stored) {
        // Taking the cancelled days out moved the series' begin or end: show the row as stored.
        const Options *options = context->options();
        fill(AppointmentEditorRules::fromRecord(*m_state.stored, options ? options->appointments.soundFile : QString(),
                                                options && options->appointments.playSound));
    }
    // Needed for a new appointment, whose ID was 0 until now, and after a deleted row was saved
    // again. unsavedEdit() reports this ID.
    setRecordId(result.id);
    setApplyEnabled(false);

    // Comes last on purpose: directly connected listeners run inside each emit, and by now
    // m_state, the record ID and the Apply button all describe the saved row.
    context->setMarksDirty(true);
    DataEvents &events = context->events();
    emit events.recordChanged(RecordKind::Appointment, result.id);
    emit events.remindersChanged(RecordKind::Appointment);
    emit events.appointmentsChanged();
    return true;
}
