#include "shell/ui/latewindows.h"

#include "shell/ui/afterfirstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

QList<QPointer<QWidget>> g_reminders;

bool reminderUp()
{
    return std::any_of(g_reminders.cbegin(), g_reminders.cend(), [](const QPointer<QWidget> &w) { return w && w->isVisible(); });
}

class TurnWatch final : public QObject
{
public:
    explicit TurnWatch(QWidget *startWindow) : QObject(qApp), m_startWindow(startWindow)
    {
        qApp->installEventFilter(this);
    }

    bool turned() const { return m_turned; }
    void addOwn(QWidget *window)
    {
        if (!m_own.contains(window))
            m_own.append(window);
    }
    // `window` was activated here, before the user turned: until it is active and the user has
    // pressed nothing in it, a press elsewhere takes the keyboard back from it.
    void activatedOnItsOwn(QWidget *window)
    {
        if (!m_activatedOnItsOwn.contains(window))
            m_activatedOnItsOwn.append(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (redirected(watched, event))
            return true;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            pressed(watched, event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride);
            break;
        case QEvent::WindowActivate:
            if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
                activated(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Keys the window system delivered to a window that is giving the keyboard back were typed
    // after the press that took the turn, into the window pressed in: they go there, not into
    // what the window that had the keyboard for a moment would do with them (a tip's button
    // pressed by a space).
    bool redirected(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        m_givingBack.removeAll(nullptr);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !m_turnWindow || !m_givingBack.contains(widget->window()))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // No shortcut of the window giving back: the key itself comes next and goes on.
            event->accept();
            return true;
        }
        // A key reaches the focus widget and then its parents: it is sent on once, from where it
        // starts.
        if (widget != QApplication::focusWidget() && widget != widget->window())
            return true;
        QWidget *target = m_turnWindow->focusWidget() ? m_turnWindow->focusWidget() : m_turnWindow.data();
        const auto *key = static_cast<QKeyEvent *>(event);
        QKeyEvent copy(type, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }

    void pressed(QObject *watched, bool pointer)
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        QWidget *window = widget ? widget->window() : nullptr;
        if (window && m_own.contains(window)) {
            // The user is answering that window.
            m_givingBack.removeAll(window);
            m_activatedOnItsOwn.removeAll(window);
            m_turned = true;
            return;
        }
        if (m_turned || !window)
            return;
        m_turned = true;
        const bool regular = window->windowType() == Qt::Window || window->windowType() == Qt::Dialog;
        if (!pointer || !regular)
            return;
        m_turnWindow = window;
        // The press was made before a window shown here took the keyboard, and processed after.
        if (QWidget *active = QApplication::activeWindow(); active && m_activatedOnItsOwn.contains(active))
            giveBack();
    }

    void activated(QWidget *window)
    {
        if (m_activatedOnItsOwn.contains(window)) {
            // Asked for before the user turned, granted after: the user's window gets it back.
            if (m_turned && m_turnWindow)
                giveBack();
            return;
        }
        if (!m_turned)
            m_turned = countsAsTurn(window);
        if (window == m_turnWindow) {
            m_activatedOnItsOwn.clear();
            m_givingBack.clear();
        }
    }

    void giveBack()
    {
        m_givingBack.append(m_activatedOnItsOwn);
        m_activatedOnItsOwn.clear();
        QPointer<QWidget> window = m_turnWindow;
        // After the activation being delivered, which would otherwise come after this one.
        QTimer::singleShot(0, window, [window] {
            if (window && window->isVisible())
                window->activateWindow();
        });
    }

    // Pop-ups, tool tips and the splash come and go with what opened them.
    bool countsAsTurn(QWidget *window) const
    {
        const Qt::WindowType type = window->windowType();
        return (type == Qt::Window || type == Qt::Dialog) && window != m_startWindow && !m_own.contains(window);
    }

    QPointer<QWidget> m_startWindow;
    QList<QPointer<QWidget>> m_own;
    QList<QPointer<QWidget>> m_activatedOnItsOwn;
    // Windows activated on their own after the turn, until the window pressed in is active again.
    QList<QPointer<QWidget>> m_givingBack;
    QPointer<QWidget> m_turnWindow;
    bool m_turned = false;
};

QPointer<TurnWatch> g_watch;

bool mayActivateNow(LateWindows::Kind kind)
{
    return LateWindows::mayActivate(LateWindows::userTurnedSinceStart())
           && !(kind == LateWindows::Kind::Tip && reminderUp());
}

void activate(QWidget *window)
{
    if (g_watch)
        g_watch->activatedOnItsOwn(window);
    window->activateWindow();
}

} // namespace

namespace LateWindows {

bool mayActivate(bool userTurnedSinceStart) { return !userTurnedSinceStart; }

void watchFromNow(QWidget *startWindow)
{
    stopWatching();
    g_watch = new TurnWatch(startWindow);
}

void stopWatching() { delete g_watch.data(); }

bool userTurnedSinceStart() { return g_watch && g_watch->turned(); }

void show(QWidget *window, Kind kind)
{
    if (g_watch)
        g_watch->addOwn(window);
    if (kind == Kind::Reminder && !g_reminders.contains(window))
        g_reminders.append(window);
    g_reminders.removeAll(nullptr);
    const bool activate = mayActivateNow(kind);
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // Qt passes the attribute to the platform window only when it creates it; one made earlier
    // (to place the window or set its transient parent) would map asking for the keyboard.
    if (QWindow *handle = window->windowHandle())
        handle->setProperty("_q_showWithoutActivating", !activate);
    showPaintedOnce(window);
    window->raise();
    if (kind == Kind::Tip && reminderUp()) {
        for (const QPointer<QWidget> &reminder : std::as_const(g_reminders))
            if (reminder && reminder->isVisible())
                reminder->raise();
    }
    if (!activate)
        return;
    ::activate(window);
    // A window manager may map the window after others shown just before: once more when the
    // showing has been processed, unless the user has turned elsewhere meanwhile.
    QTimer::singleShot(0, window, [window, kind] {
        if (!mayActivateNow(kind))
            return;
        window->raise();
        ::activate(window);
    });
}

} // namespace LateWindows
