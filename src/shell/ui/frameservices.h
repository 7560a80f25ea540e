#pragma once

#include "platform/globalhotkey.h"
#include "shell/maintimer.h"
#include "shell/ui/apphooks.h"
#include "shell/ui/trayicon.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppContext;
class QMenu;
class QWidget;

// What the frame services need of the main window.
struct FrameParts
{
    QWidget *mainWindow = nullptr;
    QMenu *trayMenu = nullptr;
    // The clock label: shows the time given, or hides.
    std::function<void(const QString &)> showClock;
    std::function<void()> hideClock;
    // Shows, restores and raises the main window (tray, hot key).
    std::function<void()> showMainWindow;
    // Sets the today label from the clock.
    std::function<void()> refreshTodayLabel;
};

// The main window's frame services in one place: the 950 ms timer with its clock label and the
// two reminder waves, the tray icon, the application key and activation hooks, and the global
// hot key. The reminder windows and the workspace plug in later through their interfaces.
class FrameServices : public QObject, private MainTimerState
{
    Q_OBJECT
public:
    // `hotKey` replaces the desktop's global hot key (tests); null takes the desktop's.
    FrameServices(AppContext &context, FrameParts parts, std::unique_ptr<GlobalHotKey> hotKey = nullptr,
                  QObject *parent = nullptr);
    ~FrameServices() override;

    MainTimer &timer() { return m_timer; }
    TrayIcon &tray() { return m_tray; }
    ApplicationHooks &hooks() { return m_hooks; }
    GlobalHotKey &hotKey() { return *m_hotKey; }

    void setReminderHooks(ReminderHooks *hooks) { m_timer.setHooks(hooks); }
    void setWorkspaceKeyTargets(WorkspaceKeyTargets *targets) { m_hooks.setTargets(targets); }

    // At the main window's creation: the tray icon of today, the timer, the hooks, and the hot
    // key from the options.
    void start();
    // Exit: the tray icon goes and the hot key is released.
    void stop();
    // Releases the hot key and registers the one the text names (start-up and every Save).
    void applyHotKey(const QString &text);
    // The clock label by the option "Show a clock in the main window": at every tick while the
    // main window is visible, and at once whenever it is shown.
    void updateClockLabel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isMainWindowVisible() const override;
    bool isMessageBoxUp() const override;
    bool isDatabaseOpen() const override;
    bool isDatabaseBusy() const override;
    bool isEditorOpen(ReminderKind kind) const override;
    void onDateChanged(const QDate &today);
    void reportFailure(const QString &message);

    class QueueHead;
    AppContext &m_context;
    FrameParts m_parts;
    std::unique_ptr<QueueHead> m_appointmentQueue;
    std::unique_ptr<QueueHead> m_addressQueue;
    MainTimer m_timer;
    TrayIcon m_tray;
    ApplicationHooks m_hooks;
    std::unique_ptr<GlobalHotKey> m_hotKey;
};
