#include "shell/ui/latewindows.h"

#include "shell/ui/afterfirstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_turned)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_turned = true;
            break;
        case QEvent::WindowActivate:
            if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
                m_turned = countsAsTurn(window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Pop-ups, tool tips and the splash come and go with what opened them.
    bool countsAsTurn(QWidget *window) const
    {
        const Qt::WindowType type = window->windowType();
        return (type == Qt::Window || type == Qt::Dialog) && window != m_startWindow && !m_own.contains(window);
    }

    QPointer<QWidget> m_startWindow;
    QList<QPointer<QWidget>> m_own;
    bool m_turned = false;
};

QPointer<TurnWatch> g_watch;

bool mayActivateNow() { return LateWindows::mayActivate(LateWindows::userTurnedSinceStart()); }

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

void show(QWidget *window)
{
    if (g_watch)
        g_watch->addOwn(window);
    const bool activate = mayActivateNow();
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // Qt passes the attribute to the platform window only when it creates it; one made earlier
    // (to place the window or set its transient parent) would map asking for the keyboard.
    if (QWindow *handle = window->windowHandle())
        handle->setProperty("_q_showWithoutActivating", !activate);
    showPaintedOnce(window);
    window->raise();
    if (!activate)
        return;
    window->activateWindow();
    // A window manager may map the window after others shown just before: once more when the
    // showing has been processed, unless the user has turned elsewhere meanwhile.
    QTimer::singleShot(0, window, [window] {
        if (!mayActivateNow())
            return;
        window->raise();
        window->activateWindow();
    });
}

} // namespace LateWindows
