#pragma once

#include "data/moment.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class Clock;
class Shell;

enum class ReminderKind { Appointments, Addresses };

// The head of one reminder queue (ordered by `Remind`): the moment its first row falls due.
// Reading it must stay cheap, the timer asks every tick.
class ReminderQueueHead
{
public:
    virtual ~ReminderQueueHead() = default;
    // Empty while the queue is not open or holds no row.
    virtual std::optional<Moment> firstRemind() const = 0;
};

// What one firing of a reminder window leaves for the timer to carry out.
struct ReminderWave
{
    QStringList filesToOpen;   // attached documents, opened through the shell
    QList<int> alarmActions;   // system action codes for the alarm-action window
    QString error;             // rows that could not be taken over, reported like a failed wave
};

// The reminder windows plug in here. The defaults do nothing, so the timer runs before they exist.
class ReminderHooks
{
public:
    virtual ~ReminderHooks() = default;
    // Creates the reminder window of the kind when needed, refills it with every reminder due
    // now, shows it and brings it to the front. May throw; the timer reports the failure.
    virtual ReminderWave showDueReminders(ReminderKind kind) { return {}; }
    // Hands system actions to the alarm-action window and shows it.
    virtual void queueAlarmActions(const QList<int> &codes) {}
};

// The state of the rest of the program that the tick looks at.
class MainTimerState
{
public:
    virtual ~MainTimerState() = default;
    virtual bool isMainWindowVisible() const = 0;
    virtual bool isMessageBoxUp() const = 0;
    virtual bool isDatabaseOpen() const = 0;
    // A transaction is open or a bulk writer is at work (Database::isBusy): the reminder pass,
    // which writes, waits for the next tick after it, so a rollback cannot take back reminders
    // already listed, sounded and opened.
    virtual bool isDatabaseBusy() const { return false; }
    // Reminders of a kind wait while an editor of that kind is open.
    virtual bool isEditorOpen(ReminderKind kind) const = 0;
};

// The main window's 950 ms timer: keeps the clock and the day current and fires the reminders
// that have fallen due, at most one wave per kind per tick, appointments first.
class MainTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalMs = 950;

    // `LastSeenDate` starts as today, as the main window's creation leaves it.
    MainTimer(const Clock &clock, const MainTimerState &state, QObject *parent = nullptr);

    void setQueue(ReminderKind kind, const ReminderQueueHead *queue);
    // Null restores the do-nothing hooks. Not owned.
    void setHooks(ReminderHooks *hooks);
    // Attached files are opened through it; without one they are dropped.
    void setShell(Shell *shell);

    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    QDate lastSeenDate() const { return m_lastSeenDate; }

public slots:
    void tick();

signals:
    // The main window is visible: its clock label shows `now`.
    void clockDue(const Moment &now);
    // The day changed since the last tick: the today label and the tray icon follow.
    void dateChanged(const QDate &today);
    // An appointment wave fired: the selected day is queried again.
    void appointmentWaveFired();
    // A wave failed. Sent once per kind until that kind fires cleanly again; connect it queued,
    // so the box it shows does not open inside the tick.
    void failed(const QString &message);
    // Files or programs of a wave's "Run application or open file" did not open: one message
    // naming them all, each time. Connect it queued too.
    void filesNotOpened(const QString &message);

private:
    bool isDue(ReminderKind kind, Moment now) const;
    void fireIfDue(ReminderKind kind, Moment now);

    const Clock &m_clock;
    const MainTimerState &m_state;
    const ReminderQueueHead *m_queues[2] = {nullptr, nullptr};
    ReminderHooks m_noHooks;
    ReminderHooks *m_hooks = &m_noHooks;
    Shell *m_shell = nullptr;
    QTimer m_timer;
    QDate m_lastSeenDate;
    bool m_failureReported[2] = {false, false};
    bool m_inTick = false;
};

// What filesNotOpened tells: the lines as stored, one a line.
QString notOpenedMessage(const QStringList &lines);

// The clock label's text: the time in the locale's long format, without the time zone that Qt's
// long format carries.
QString clockLabelText(const QTime &time, const QLocale &locale = QLocale());
