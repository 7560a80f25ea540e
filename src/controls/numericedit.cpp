/*
 * Joins a line edit and two arrow buttons into one field around an integer position. Arrow clicks
 * and the Up and Down keys meet in step(), which moves the position and then rewrites the text.
 * Typed text is not read here; the owner parses it and passes the value to setPosition().
 */
#include "controls/numericedit.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

NumericEdit::NumericEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    for (QToolButton *button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void NumericEdit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    setPosition(m_position);
}

// The range must not be reversed or lie wholly outside 16 bits, as std::clamp needs ordered
// bounds. With 0 to 100, a value of 130 is kept as 100.
void NumericEdit::setPosition(int value)
{
    // The up-down keeps a 16-bit position within its bounds.
    const int kept = std::clamp(value, std::max(m_minimum, -32768), std::min(m_maximum, 32767));
    if (kept == m_position)
        return;
    m_position = kept;
    emit positionChanged(m_position);
}

QSize NumericEdit::sizeHint() const
{
    const QFontMetrics fm(m_edit->font());
    // The 14 is the arrow width in resizeEvent(); change both together.
    return {fm.horizontalAdvance(QStringLiteral("000")) + 14 + 6, fm.height() + 2};
}

void NumericEdit::writePosition() { m_edit->setText(QString::number(m_position)); }

void NumericEdit::step(int delta)
{
    // At the upper bound 100, a step to 101 is kept as 100 and emits nothing, but the text is
    // still rewritten, replacing whatever was typed.
    setPosition(m_position + delta);
    writePosition();
}

bool NumericEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The edit has the focus and gets the keys first, hence the filter.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumericEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void NumericEdit::resizeEvent(QResizeEvent *)
{
    // The up-down stands at the right of the edit, 14 pixels wide, its arrows one above the other.
    const int arrows = 14;
    m_edit->setGeometry(0, 0, width() - arrows, height());
    m_up->setGeometry(width() - arrows, 0, arrows, height() / 2);
    // Takes the rest of an odd height: 21 pixels split into 10 and 11.
    m_down->setGeometry(width() - arrows, height() / 2, arrows, height() - height() / 2);
}
