#include "controls/datefield.h"
#include "controls/core/plaintooltip.h"
#include "controls/typededit.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

DateField::DateField(QWidget *parent) : QWidget(parent)
{
    m_edit = new TypedEdit<QDateTimeEdit>(this);
    m_edit->setTimeSpec(Qt::UTC);
    // Stored dates go back past 1752, the edit's own lower bound (a birthday of 1700 from a card or
    // an older database): the field shows them as they are rather than refusing a stored value.
    m_edit->setMinimumDate(QDate(100, 1, 1));
    m_edit->setDisplayFormat(wholeYearFormat(m_edit->locale()));
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::TabFocus);
    m_button->setFixedWidth(20);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    setCalendarButtonHint(QStringLiteral("Calendar"));

    connect(m_button, &QToolButton::clicked, this, &DateField::openCalendar);
}

QString DateField::wholeYearFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

int DateField::widthForWidestDate(int frame) const
{
    const QFontMetrics metrics(m_edit->font());
    const QString format = m_edit->displayFormat();
    auto advance = [&](const QDateTime &moment) {
        return metrics.horizontalAdvance(m_edit->locale().toString(moment, format) + QLatin1Char(' '));
    };
    // The edit's hint is made for the ends of its range: beyond their text it holds the frame,
    // the arrows and the cursor.
    const int chrome = m_edit->sizeHint().width()
        - std::max(advance(m_edit->minimumDateTime()), advance(m_edit->maximumDateTime()));
    // Every day of a leap year meets every month and weekday name of the format.
    int widest = 0;
    for (QDate day(2000, 1, 1); day.year() == 2000; day = day.addDays(1))
        widest = std::max(widest, advance(QDateTime(day, QTime(0, 0), Qt::UTC)));
    return widest + chrome + layout()->spacing() + m_button->width() + frame;
}

Moment DateField::moment() const
{
    // The edit keeps its date inside its own range: it always holds a calendar date.
    const QDateTime dt = m_edit->dateTime();
    return Moment::fromDateTime(dt.date(), dt.time()).value_or(Moment());
}

void DateField::setMoment(Moment m)
{
    const QDateTime value(m.date(), m.time(), Qt::UTC);
    m_edit->setDateTime(value);
    auto *typed = static_cast<TypedEdit<QDateTimeEdit> *>(m_edit);
    // A date beyond the field's range is shown as given and refused, never kept as the nearest
    // date the field can hold.
    if (value < m_edit->minimumDateTime() || value > m_edit->maximumDateTime())
        typed->showUntakenText(m_edit->locale().toString(value.date(), m_edit->displayFormat()));
    else
        typed->takeTypedText(); // the value's own text: a refusal shown before goes

}

void DateField::setCalendarSettings(const CalendarSettings &settings)
{
    m_settings = settings;
    static_cast<TypedEdit<QDateTimeEdit> *>(m_edit)->setClock(settings.clock);
}

void DateField::openCalendar()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    // The calendar opens on the date typed: the text is taken first. A refused one stays, shown
    // with its reason, and the calendar opens on the date behind it, for a pick to mend it.
    static_cast<TypedEdit<QDateTimeEdit> *>(m_edit)->takeTypedText();
    const QRect frame(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
    const QRect anchor = frame.translated(m_shift, 0);
    const int fallbackLeft = m_edit->mapToGlobal(QPoint(0, 0)).x();
    DropDownCalendar *calendar =
        DropDownCalendar::open(m_settings, m_edit->date(), anchor, fallbackLeft, font(), m_edit);
    connect(calendar, &DropDownCalendar::picked, this, &DateField::deliverPickedDate);
}

void DateField::setCalendarButtonHint(const QString &hint)
{
    m_button->setToolTip(plainToolTip(hint));
    m_button->setAccessibleName(hint);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Down && mods == Qt::AltModifier) || (key->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
            openCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateField::deliverPickedDate(QDate date)
{
    {
        const QSignalBlocker blocker(m_edit);
        m_edit->setDateTime(QDateTime(date, m_edit->time(), Qt::UTC));
    }
    // The pick replaces a text typed before it, and its refusal.
    static_cast<TypedEdit<QDateTimeEdit> *>(m_edit)->takeTypedText();
    emit pickedFromCalendar();
}
