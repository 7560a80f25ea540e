/*
 * Gives painted buttons their press, hover, focus and accelerator behaviour, their accessible
 * interface and the window-wide keys; the look itself is left to subclasses. Clicks by mouse, key,
 * shortcut or assistive tool all end in performClick(), which asks acceptsClicks() before calling
 * onClick(). When a button is shown, it makes sure that its window has one Router, an event filter
 * for keys the focused control left unhandled. The Router searches the window for buttons on each
 * key it handles, so buttons need no registration.
 */
#include "controls/paintedbutton.h"

#include "controls/buttonkeys.h"
#include "controls/core/caption.h"
#include "controls/pixelpainting.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

class PaintedButtonAccessible final : public QAccessibleWidget
{
public:
    explicit PaintedButtonAccessible(PaintedButton *button) : QAccessibleWidget(button, button->accessibleRole()) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return caption::shownText(button()->caption());
        // Tied to the same condition as the grab in updateShortcut(), so that no key is announced
        // that the button does not answer.
        if (t == QAccessible::Accelerator && button()->answersAltAccelerator()) {
            const QKeySequence seq = QKeySequence::mnemonic(button()->caption());
            if (!seq.isEmpty())
                return seq.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // isEnabled() is not virtual. Called through a PaintedButton pointer it includes the
        // button's own flag, while the base state knows only the QWidget one.
        if (!button()->isEnabled())
            s.disabled = true;
        s.pressed = button()->isDowned();
        const int mark = button()->accessibleMark();
        // A mark of -1 leaves the button uncheckable, 0 makes it checkable but unchecked, and 1
        // checked.
        if (mark >= 0) {
            s.checkable = true;
            s.checked = mark > 0;
        }
        return s;
    }

    // Offered on a disabled button too; performClick() then refuses it.
    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            button()->performClick();
    }

    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name != pressAction())
            return {};
        const QString key = text(QAccessible::Accelerator);
        return key.isEmpty() ? QStringList() : QStringList{key};
    }

private:
    PaintedButton *button() const { return static_cast<PaintedButton *>(widget()); }
};

QAccessibleInterface *paintedButtonAccessible(const QString &, QObject *object)
{
    // The cast accepts subclasses as well, so the class name is not needed.
    if (auto *button = qobject_cast<PaintedButton *>(object))
        return new PaintedButtonAccessible(button);
    return nullptr;
}

void notifyNameChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent e(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&e);
}

void notifyStateChanged(QWidget *widget, QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent e(widget, changed);
    QAccessible::updateAccessibility(&e);
}

} // namespace

PaintedButton::PaintedButton(QWidget *parent) : QWidget(parent)
{
    // The comma expression installs the factory and yields true; being static, it runs only for
    // the first button.
    static const bool factoryInstalled = (QAccessible::installFactory(paintedButtonAccessible), true);
    Q_UNUSED(factoryInstalled);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_Hover, false);
}

void PaintedButton::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The shortcut, size and accessible name can all depend on the caption, so each is refreshed
    // after it is stored.
    updateShortcut();
    updateGeometry();
    update();
    notifyNameChanged(this);
}

void PaintedButton::notifyMarkChanged()
{
    QAccessible::State changed;
    changed.checked = true;
    notifyStateChanged(this, changed);
}

void PaintedButton::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // QWidget's own flag is left alone, otherwise Qt would stop delivering mouse and key input to
    // the button.
    setLook(m_enabled, enabled);
    QAccessible::State changed;
    changed.disabled = true;
    notifyStateChanged(this, changed);
}

bool PaintedButton::isEnabled() const
{
    return m_enabled && QWidget::isEnabled();
}

void PaintedButton::performClick()
{
    if (!acceptsClicks())
        return;
    onClick();
}

void PaintedButton::onClick()
{
    emit clicked();
}

void PaintedButton::setMouseInside(bool inside)
{
    if (inside == m_mouseInside)
        return;
    m_mouseInside = inside;
    // Dropping the press here is what cancels it: the release that follows finds m_downed false
    // and does not click.
    if (!inside)
        m_downed = false;
    update();
}

void PaintedButton::drawCaption(QPainter &p, int x, int y, const QRect &clip, const QColor &color) const
{
    const QFontMetrics fm(font());
    p.save();
    p.setClipRect(clip);
    p.setFont(font());
    p.setPen(color);
    // drawText() takes a baseline, so the ascent is added to the top: a top of 4 and an ascent of
    // 12 draw at 16.
    p.drawText(x, y + fm.ascent(), caption::shownText(m_caption));
    p.restore();
}

void PaintedButton::drawAcceleratorLine(QPainter &p, int x, int y, const QColor &color) const
{
    const int acc = caption::underlineIndex(m_caption);
    if (acc < 0)
        return;
    const QString shown = caption::shownText(m_caption);
    const QFontMetrics fm(font());
    // The index counts in the shown text. For "Exit" with index 1 the line runs from the width of
    // "E" to the width of "Ex".
    const int x0 = x + fm.horizontalAdvance(shown.left(acc));
    const int x1 = x + fm.horizontalAdvance(shown.left(acc + 1));
    pixel::line(p, x0, y + fm.height(), x1, y + fm.height(), color);
}

void PaintedButton::updateShortcut()
{
    // An id of 0 means nothing is grabbed. The old key is released first, or it would go on
    // clicking after the caption changes. This runs only from setCaption(), so a different answer
    // from answersAltAccelerator() takes effect with the next changed caption.
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    if (!answersAltAccelerator())
        return;
    const QKeySequence seq = QKeySequence::mnemonic(m_caption);
    if (!seq.isEmpty())
        m_shortcutId = grabShortcut(seq, Qt::WindowShortcut);
}

bool PaintedButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        performClick();
        return true;
    }

    return QWidget::event(e);
}

void PaintedButton::enterEvent(QEnterEvent *)
{
    setMouseInside(true);
}

void PaintedButton::leaveEvent(QEvent *)
{
    setMouseInside(false);
}

void PaintedButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (!m_downed) {
        // Set on a disabled button as well, which still tracks presses; only the focus is withheld
        // from it.
        m_downed = true;
        if (!hasFocus() && isEnabled())
            setFocus(Qt::MouseFocusReason);
        repaint();
    }
}

void PaintedButton::mouseMoveEvent(QMouseEvent *e)
{
    // Qt keeps sending moves to the pressed widget; leaving it cancels the press as a leave would.
    const bool inside = rect().contains(e->position().toPoint());
    // Moving out with the left button down clears m_downed. Moving back in restores the hover
    // only, so the cancelled press does not resume.
    if (inside != m_mouseInside && (e->buttons() & Qt::LeftButton))
        setMouseInside(inside);
}

void PaintedButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (m_downed) {
        m_downed = false;
        // Painted before the click, so that the button already looks released if the handler
        // blocks, for instance in a modal dialog.
        repaint();
        performClick();
    }
}

void PaintedButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt sends this in place of the second press. Clicking here without setting m_downed keeps the
    // release that follows from adding a third click.
    if (e->button() == Qt::LeftButton)
        performClick();
}

void PaintedButton::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    // Enter presses the focused button itself, as Space does: the window's default button answers
    // Enter only from controls that do not take it, never in place of the button the user is on.
    if (key == Qt::Key_Escape) {
        // An Esc that no enabled button takes is ignored, so it travels up to the window, where
        // the Router handles it.
        if (DialogKeys::offer(window(), key))
            e->accept();
        else
            e->ignore();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Repeats are accepted but start no press, so a key already held when the focus arrives here
    // does not press the button.
    if (!m_downed && !e->isAutoRepeat()) {
        m_downed = true;
        update();
    }
    e->accept();
}

void PaintedButton::keyReleaseEvent(QKeyEvent *e)
{
    // Repeated releases of a held key are passed on, so that it clicks once, at its real release.
    if (e->isAutoRepeat() || !m_downed) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    m_downed = false;
    update();
    e->accept();
    performClick();
}

void PaintedButton::focusInEvent(QFocusEvent *e)
{
    // Recorded before update(), so the repaint sees the new value. Focus that returns with window
    // activation has another reason and does not count as keyboard focus.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
                      || e->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(e);
    update();
    emit focusEntered();
}

void PaintedButton::focusOutEvent(QFocusEvent *e)
{
    m_keyboardFocus = false;
    QWidget::focusOutEvent(e);
    update();
    emit focusLeft();
}

void PaintedButton::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Done on show rather than in the constructor, as the button may be given another parent, and
    // so another window, before then.
    DialogKeys::install(window());
}

void PaintedButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        updateGeometry();
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(e);
}

namespace DialogKeys {

namespace {

QList<PaintedButton *> buttonsOf(QWidget *window)
{
    QList<PaintedButton *> result;
    const auto all = window->findChildren<PaintedButton *>();
    // findChildren() also descends into dialogs parented to this window; comparing window() keeps
    // their buttons out.
    for (PaintedButton *b : all)
        if (b->window() == window)
            result.append(b);
    return result;
}

class Router final : public QObject
{
public:
    // The window owns the router, which therefore goes away with it. The object name is the mark
    // by which install() recognises it.
    explicit Router(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QStringLiteral("ambrell_dialog_keys"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched != m_window || e->type() != QEvent::KeyPress)
            return false;
        auto *ke = static_cast<QKeyEvent *>(e);
        int key = ke->key();
        // Keypad Enter is folded into Return, the one form answersDialogKey() is asked about.
        if (key == Qt::Key_Enter)
            key = Qt::Key_Return;
        // The order matters: a focused Qt button comes first, then the first enabled painted
        // button that answers, then a disabled one, which only swallows the key.
        if (key == Qt::Key_Return || key == Qt::Key_Escape) {
            // A focused Qt button left Enter to its window; it is that button's all the same.
            if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == m_window
                                                               && ButtonKeys::pressForEnter(focus, *ke)) {
                ke->accept();
                return true;
            }
            if (offer(m_window, key)) {
                ke->accept();
                return true;
            }
            // A window whose cancel (or default) button is disabled ignores the key rather than
            // letting the window's own handling (a dialog's reject on Esc) act on it.
            const auto buttons = buttonsOf(m_window);
            for (PaintedButton *b : buttons)
                if (b->answersDialogKey(key)) {
                    ke->accept();
                    return true;
                }
            return false;
        }
        // Shift and the keypad flag still allow a plain character. Ctrl, Alt and Meta do not, so
        // Alt accelerators are left to the grabbed shortcuts.
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods != Qt::NoModifier || ke->text().size() != 1 || !ke->text().at(0).isPrint())
            return false;
        // The accelerator does not consume the character, so every matching button clicks.
        QList<QPointer<PaintedButton>> matching;
        const auto buttons = buttonsOf(m_window);
        for (PaintedButton *b : buttons)
            if (b->hasAccelerator() && caption::matchesAccelerator(b->caption(), ke->text()))
                matching.append(b);
        // A click may destroy buttons later in the list, so each guarded pointer is tested just
        // before its use.
        for (const QPointer<PaintedButton> &b : matching)
            if (b)
                b->performClick();
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

bool offer(QWidget *window, int key)
{
    if (!window)
        return false;
    const auto buttons = buttonsOf(window);
    for (PaintedButton *b : buttons) {
        // Only the first match clicks, in the order findChildren() returns. Returning at once also
        // means the raw pointers are not used after a handler has run.
        if (b->answersDialogKey(key) && b->isEnabled()) {
            b->performClick();
            return true;
        }
    }
    return false;
}

void install(QWidget *window)
{
    // Only direct children are searched, so the router of a dialog parented to this window is not
    // mistaken for this window's own.
    if (!window || window->findChild<QObject *>(QStringLiteral("ambrell_dialog_keys"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new Router(window));
}

} // namespace DialogKeys
