/*
 * Turns mouse and key presses into a held look and a clicked() signal, and presents the same state
 * to screen readers. Presses go through hold(), releases through release(), which runs the command
 * before it drops the held look. paintEvent() then chooses a picture from the enabled, latched and
 * held states. Pictures must be set before latching, since a button without a pressed picture
 * refuses to latch.
 */
#include "controls/imagebutton.h"
#include "controls/core/plaintooltip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Screen readers see a push button with its hint as the name; "press" runs the command.
class AccessibleImageButton : public QAccessibleWidget
{
public:
    explicit AccessibleImageButton(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto *button = static_cast<const ImageButton *>(widget());
        if (button->canLatch()) {
            s.checkable = true;
            s.checked = button->isLatched();
        }
        s.pressed = button->look() == ImageButton::Look::Held;
        return s;
    }
    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &name) override
    {
        // Runs the command without passing through hold(), so the picture does not change for it.
        if (name == pressAction() && widget()->isEnabled())
            emit static_cast<ImageButton *>(widget())->clicked();
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // Qt asks the factory about each class name up the inheritance chain, so a subclass is matched
    // by its ImageButton base too.
    if (className == QLatin1String("ImageButton") && object && object->isWidgetType())
        return new AccessibleImageButton(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

ImageButton::ImageButton(QWidget *parent) : QWidget(parent)
{
    // The static initialiser runs once, with the first button made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void ImageButton::setPictures(const QPixmap &normal, const QPixmap &held, const QPixmap &pressed)
{
    m_normal = normal;
    m_heldPicture = held;
    m_pressed = pressed;
    // Without a pressed picture a latched button would have nothing to paint, so the latch goes
    // with it.
    if (pressed.isNull())
        m_latched = false;
    update();
}

void ImageButton::setClickBy(ClickBy clickBy)
{
    m_clickBy = clickBy;
    // A button that can click must also show that it is held. Switching back to the left button
    // leaves m_heldBy as it is, and a later setHeldBy() overrides this.
    if (clickBy == ClickBy::AnyButton)
        m_heldBy = HeldBy::AnyButton;
}

void ImageButton::setDisabledPicture(const QPixmap &disabled)
{
    m_disabled = disabled;
    update();
}

void ImageButton::setNudges(bool nudges)
{
    m_nudges = nudges;
    update();
}

void ImageButton::setLatched(bool latched)
{
    latched = latched && canLatch();
    if (latched == m_latched)
        return;
    m_latched = latched;
    update();
    QAccessible::State changed;
    // This state names the bits that changed, not their new values, so checked is set even when
    // the latch goes off.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ImageButton::setHint(const QString &hint)
{
    setToolTip(plainToolTip(hint));
    setAccessibleName(hint);
}

ImageButton::Look ImageButton::look() const
{
    if (m_latched)
        return Look::Pressed;
    return m_held ? Look::Held : Look::Normal;
}

void ImageButton::hold(bool on)
{
    if (on == m_held)
        return;
    m_held = on;
    // Painted at once: the command that follows a release may open a modal dialog first.
    repaint();
}

// The button must outlive the handlers of clicked(), because hold() still touches it afterwards.
// Holding off also runs when no command does, which ends a cancelled press.
void ImageButton::release(bool runCommand)
{
    if (runCommand && isEnabled())
        emit clicked();
    hold(false);
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!isEnabled() && !m_disabled.isNull()) {
        p.drawPixmap(rect(), m_disabled);
    } else if (m_nudges && m_held && !m_latched) {
        p.drawPixmap(rect().translated(1, 1), m_normal);
    } else {
        if (!isEnabled())
            p.setOpacity(0.4);
        p.drawPixmap(rect(), m_latched ? m_pressed : (m_held ? m_heldPicture : m_normal));
    }
    if (hasFocus()) {
        p.setOpacity(1);
        QPen pen(QColor(0, 0, 0));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // drawRect() reaches one pixel past its width and height, so a 20 x 20 widget needs a 19 x
        // 19 rectangle to keep the line inside.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ImageButton::mousePressEvent(QMouseEvent *e)
{
    // Recorded before the early return, so that the mask matches the buttons really down even when
    // the press itself is ignored.
    m_downButtons |= e->button();
    if (!isEnabled() || m_latched)
        return;
    if (e->button() == Qt::LeftButton || m_heldBy == HeldBy::AnyButton)
        hold(true);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *e)
{
    m_downButtons &= ~e->button();
    if (m_downButtons)
        return;   // another button is still down: the press goes on
    // The last button up decides. With left and right both down and the default ClickBy, releasing
    // right and then left clicks; releasing left and then right only ends the hold.
    const bool byButton = m_clickBy == ClickBy::AnyButton || e->button() == Qt::LeftButton;
    release(byButton && rect().contains(e->position().toPoint()));
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click is a press like the first.
    mousePressEvent(e);
}

void ImageButton::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    if (e->isAutoRepeat() || !isEnabled())
        return;
    // Set for a latched button as well: its look stays, but the key release still runs the
    // command.
    m_keyDown = true;
    if (!m_latched)
        hold(true);
}

void ImageButton::keyReleaseEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    e->accept();
    // A release counts only if its press arrived here and was not cancelled by a loss of focus or
    // by disabling.
    if (e->isAutoRepeat() || !m_keyDown)
        return;
    m_keyDown = false;
    release(true);
}

void ImageButton::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void ImageButton::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    // The key release would now go to another widget, so the press is cancelled here or the held
    // look would stay.
    m_keyDown = false;
    hold(false);
    update();
}

void ImageButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        m_keyDown = false;
        // Cleared directly instead of through hold(), since the update() below repaints anyway.
        m_held = false;
    }
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        update();
}
