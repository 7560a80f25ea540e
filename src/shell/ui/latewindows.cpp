#include "shell/ui/latewindows.h"

#include "shell/ui/afterfirstpaint.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDeadlineTimer>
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

// The window system answers a request for the keyboard within this time even on a loaded
// machine; a window activated later than that was turned to by the user.
constexpr int LateGrantMs = 4000;

// Whether `event` is the user's own press: a key (not one repeated while held) or a button.
bool isUsersPress(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return !static_cast<const QKeyEvent *>(event)->isAutoRepeat();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

class TurnWatch final : public QObject
{
public:
    explicit TurnWatch(QWidget *startWindow) : QObject(qApp), m_startWindow(startWindow)
    {
        qApp->installEventFilter(this);
        // Once the window system's events that came with a window's map have been handled, an
        // activation of it is no longer one given as it mapped.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TurnWatch::mapsHandled);
    }

    bool turned() const { return m_turned; }
    void addOwn(QWidget *window)
    {
        if (!m_own.contains(window))
            m_own.append(window);
    }
    // The keyboard was asked for `window` before the user turned. The window system may grant it
    // after the user's press elsewhere was processed, and once more for a second request, even
    // after the keyboard went back: each such activation is given back until the user presses
    // in that window or the request is too old to be the one granted.
    void askedFor(QWidget *window) { expectGrant(window, false); }
    // `window` was shown without asking for the keyboard after the user turned. A window system
    // (or a platform) may activate it all the same as it maps: that one activation is given back
    // to the window the user is at. It is told by what comes before it: the window's map, and no
    // press of the user's since the show. Any later activation is the user's own (a click in it,
    // Alt+Tab, a taskbar) and stays, however soon it comes.
    void shownQuietly(QWidget *window) { expectGrant(window, true); }
    void userOpened(QWidget *window) { forget(window); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (redirected(watched, event))
            return true;
        // The user acting meanwhile (Alt+Tab starts with a key the program sees) makes an
        // activation that follows the user's, not the map's.
        if (isUsersPress(event))
            m_asked.removeIf([](const Request &r) { return r.once; });
        switch (event->type()) {
        case QEvent::Expose:
            for (Request &r : m_asked)
                if (r.once && r.window && r.window->windowHandle() == watched)
                    r.mapped = static_cast<QWindow *>(watched)->isExposed();
            break;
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
    struct Request
    {
        QPointer<QWidget> window;
        QDeadlineTimer grantable;
        // The one activation a window shown without asking may get as it maps; it is not timed
        // but ends with the map's events or the user's next press.
        bool once = false;
        bool mapped = false;
    };

    void expectGrant(QWidget *window, bool once)
    {
        m_asked.removeIf([window](const Request &r) { return !r.window || r.window == window; });
        m_asked.append({window, once ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(LateGrantMs), once});
    }

    // The event loop has handled what was there: what came with a map exposed by then is done.
    void mapsHandled()
    {
        m_asked.removeIf([](const Request &r) { return r.once && r.mapped; });
    }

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
        if (!widget || !m_userWindow || !m_givingBack.contains(widget->window()))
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
        QWidget *target = m_userWindow->focusWidget() ? m_userWindow->focusWidget() : m_userWindow.data();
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
        if (!window)
            return;
        m_turned = true;
        if (m_own.contains(window)) {
            // The user is answering that window; one it gave back as the press came takes the
            // keyboard again.
            forget(window);
            if (window == m_gaveBack && !window->isActiveWindow())
                window->activateWindow();
            m_gaveBack = nullptr;
            return;
        }
        m_gaveBack = nullptr;
        if (!isRegular(window))
            return;
        m_userWindow = window;
        // The press was made before a window shown here took the keyboard, and processed after.
        if (QWidget *active = QApplication::activeWindow(); pointer && active && grantedOnItsOwn(active))
            giveBack(active);
    }

    void activated(QWidget *window)
    {
        if (m_own.contains(window)) {
            // Asked for before the user turned, granted after: the user's window gets it back.
            if (m_turned && m_userWindow && grantedOnItsOwn(window))
                giveBack(window);
            return;
        }
        if (!isRegular(window))
            return;
        // The main window the start shows, its activation coming late, is no turn of the user's.
        if (!m_turned && window == m_startWindow)
            return;
        m_turned = true;
        m_userWindow = window;
        m_givingBack.clear();
    }

    bool grantedOnItsOwn(QWidget *window)
    {
        m_asked.removeIf([](const Request &r) { return !r.window || r.grantable.hasExpired(); });
        return std::any_of(m_asked.cbegin(), m_asked.cend(), [window](const Request &r) { return r.window == window; });
    }

    void forget(QWidget *window)
    {
        m_givingBack.removeAll(window);
        m_asked.removeIf([window](const Request &r) { return r.window == window; });
    }

    void giveBack(QWidget *from)
    {
        m_asked.removeIf([from](const Request &r) { return r.once && r.window == from; });
        m_gaveBack = from;
        if (!m_givingBack.contains(from))
            m_givingBack.append(from);
        // After the activation being delivered, which would otherwise come after this one; to
        // the window the user is at by then (an editor the press opened meanwhile), unless the
        // user has turned to a window since (one asked for from a menu included).
        QTimer::singleShot(0, this, [this] {
            QWidget *window = m_userWindow;
            QWidget *active = QApplication::activeWindow();
            m_givingBack.removeAll(nullptr);
            if (window && window->isVisible() && active != window && (!active || m_givingBack.contains(active)))
                window->activateWindow();
        });
    }

    // Pop-ups, tool tips and the splash come and go with what opened them.
    static bool isRegular(const QWidget *window)
    {
        return window->windowType() == Qt::Window || window->windowType() == Qt::Dialog;
    }

    QPointer<QWidget> m_startWindow;
    QList<QPointer<QWidget>> m_own;
    QList<Request> m_asked;
    // Windows activated on their own after the turn, until the user's window is active again.
    QList<QPointer<QWidget>> m_givingBack;
    // Where the user is: the window of the turn, then the next one the user turns to.
    QPointer<QWidget> m_userWindow;
    // The window that gave the keyboard back last, until the user's next press.
    QPointer<QWidget> m_gaveBack;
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
        g_watch->askedFor(window);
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

void userOpened(QWidget *window)
{
    if (g_watch)
        g_watch->userOpened(window);
}

void show(QWidget *window, Kind kind)
{
    if (g_watch)
        g_watch->addOwn(window);
    if (kind == Kind::Reminder && !g_reminders.contains(window))
        g_reminders.append(window);
    g_reminders.removeAll(nullptr);
    const bool activate = mayActivateNow(kind);
    // Only a window that maps now may be activated by the window system as it maps.
    if (g_watch && !activate && !window->isVisible())
        g_watch->shownQuietly(window);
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
