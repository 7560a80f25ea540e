/*
 * Shows a position such as "3 of 12" as three labels, each sized to its own text. Setting the
 * numbers, changing the language and resizing all end in place(), which alone does the geometry;
 * the two numbers stay blank until the first setPosition().
 */
#include "reminders/ui/reminderpositionlabels.h"

#include "controls/plainlabel.h"
#include "shell/texts.h"

#include <QLabel>

namespace {
// The right edge of the number and the left edge of the count, apart by the gap for the word.
constexpr int NumberRight = 34;
constexpr int CountLeft = 58;
constexpr int Width = 92;
} // namespace

ReminderPositionLabels::ReminderPositionLabels(QWidget *parent)
    : QWidget(parent), m_number(plainLabel(new QLabel(this))), m_of(plainLabel(new QLabel(this))),
      m_count(plainLabel(new QLabel(this)))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    translateTexts();
}

void ReminderPositionLabels::setPosition(int number, int count)
{
    m_number->setText(QString::number(number));
    m_count->setText(QString::number(count));
    place();
}

void ReminderPositionLabels::translateTexts()
{
    m_of->setText(uiText("Number of record", "of"));
    place();
}

QString ReminderPositionLabels::text() const
{
    return m_number->text() + QLatin1Char(' ') + m_of->text() + QLatin1Char(' ') + m_count->text();
}

QSize ReminderPositionLabels::sizeHint() const
{
    return {Width, m_of->sizeHint().height()};
}

void ReminderPositionLabels::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    place();
}

void ReminderPositionLabels::place()
{
    const int top = (height() - m_of->sizeHint().height()) / 2;
    for (QLabel *label : {m_number, m_of, m_count})
        label->resize(label->sizeHint());
    // The number is held by its right edge: one 14 pixels wide starts at 34 - 14 = 20, so further
    // digits grow to the left.
    m_number->move(NumberRight - m_number->width(), top);
    m_count->move(CountLeft, top);
    // QRect::right() is the last pixel inside, hence the + 1. With numberEnd at 34 and the count
    // at 58 the middle is 46, so a word 10 pixels wide starts at 41.
    const int numberEnd = m_number->geometry().right() + 1;
    m_of->move(numberEnd + (m_count->x() - numberEnd) / 2 - m_of->width() / 2, top);
}
