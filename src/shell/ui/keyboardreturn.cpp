#include "shell/ui/keyboardreturn.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

// Windows the user works in; pop-ups, tool tips and the splash come and go with what opened them.
bool takesPartInReturn(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

bool mayReceiveKeyboard(const QWidget *window)
{
    return window && window->isVisible() && !window->isMinimized();
}

class ReturnWatch final : public QObject
{
public:
    explicit ReturnWatch(QWidget *mainWindow) : QObject(qApp), m_mainWindow(mainWindow) { qApp->installEventFilter(this); }

    void setMainWindow(QWidget *mainWindow) { m_mainWindow = mainWindow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Only what the program itself shows and hides: a window the window manager minimises
        // or restores is no window closing.
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || !takesPartInReturn(window))
            return false;
        if (type == QEvent::Show)
            shown(window);
        else
            hidden(window);
        return false;
    }

private:
    void shown(QWidget *window)
    {
        QWidget *opener = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
        m_openers.insert(window, opener != window ? opener : nullptr);
        // A window destroyed without a hide of its own leaves no entry for another at its address.
        connect(window, &QObject::destroyed, this, &ReturnWatch::forget, Qt::UniqueConnection);
    }

    void forget(QObject *window) { m_openers.remove(window); }

    void hidden(QWidget *window)
    {
        const QPointer<QWidget> opener = m_openers.take(window);
        if (!hadKeyboard(window))
            return;
        if (QWidget *next = KeyboardReturn::successor(window, opener, m_mainWindow))
            next->activateWindow();
    }

    // The window had the keyboard, or the keyboard was on its way through it: a window that
    // closes right after its message box (the save question's Yes) is no longer the active one
    // by then, but no other window of the program has taken the keyboard either. The program
    // itself being active tells this apart from the keyboard being in another program.
    static bool hadKeyboard(const QWidget *window)
    {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            return false;
        const QWidget *active = QApplication::activeWindow();
        return active == window || !active || !active->isVisible();
    }

    QPointer<QWidget> m_mainWindow;
    QHash<const QObject *, QPointer<QWidget>> m_openers;
};

QPointer<ReturnWatch> g_returnWatch;

} // namespace

namespace KeyboardReturn {

QWidget *successor(const QWidget *closing, QWidget *opener, QWidget *mainWindow)
{
    for (QWidget *candidate : {opener, mainWindow})
        if (candidate && candidate != closing && mayReceiveKeyboard(candidate))
            return candidate;
    return nullptr;
}

void watch(QWidget *mainWindow)
{
    if (g_returnWatch)
        g_returnWatch->setMainWindow(mainWindow);
    else
        g_returnWatch = new ReturnWatch(mainWindow);
}

void stopWatching() { delete g_returnWatch.data(); }

} // namespace KeyboardReturn
