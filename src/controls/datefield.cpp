#include "controls/datefield.h"
#include "controls/core/plaintooltip.h"
#include "controls/typededit.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QToolButton>

DateField::DateField(QWidget *parent) : QWidget(parent)
{
    m_edit = new TypedEdit<QDateTimeEdit>(this);
    m_edit->setTimeSpec(Qt::UTC);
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

Moment DateField::moment() const
{
    // The edit keeps its date inside its own range: it always holds a calendar date.
    const QDateTime dt = m_edit->dateTime();
    return Moment::fromDateTime(dt.date(), dt.time()).value_or(Moment());
}

void DateField::setMoment(Moment m)
{
    m_edit->setDateTime(QDateTime(m.date(), m.time(), Qt::UTC));
}

void DateField::openCalendar()
{
    m_edit->setFocus(Qt::OtherFocusReason);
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
    emit pickedFromCalendar();
}
