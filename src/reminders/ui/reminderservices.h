#pragma once

#include "reminders/ui/alarmactionwindow.h"
#include "reminders/ui/appointmentreminderwindow.h"
#include "shell/maintimer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppContext;
class AppointmentReminderStore;
class HelpService;
class SoundPlayer;
class SystemActions;

// The main timer's reminder hooks: makes the appointment reminder window on demand, fills it and
// shows it only when something was listed. At quit the open window closes, which snoozes what it
// lists, so a log off or shut down keeps the reminders.
class ReminderServices : public QObject, public ReminderHooks
{
    Q_OBJECT
public:
    ReminderServices(AppContext &context, SoundPlayer &sound, QObject *parent = nullptr);
    ~ReminderServices() override;

    void setCommands(ReminderWindowCommands commands) { m_commands = std::move(commands); }
    // Carries out the alarm actions; without it they are dropped. Not owned.
    void setSystemActions(SystemActions *actions) { m_actions = actions; }
    // F1 in the reminder window; without it F1 does nothing. Not owned.
    void setHelp(const HelpService *help) { m_help = help; }

    ReminderWave showDueReminders(ReminderKind kind) override;
    // Makes the alarm-action window when needed and queues the codes there.
    void queueAlarmActions(const QList<int> &codes) override;

    AppointmentReminderWindow *appointmentWindow() const { return m_window; }
    AlarmActionWindow *alarmWindow() const { return m_alarms; }
    // Closes the open reminder window as its close box would (snoozing what it lists).
    void closeWindows();

private:
    AppointmentReminderStore &store();

    AppContext &m_context;
    SoundPlayer &m_sound;
    ReminderWindowCommands m_commands;
    std::unique_ptr<AppointmentReminderStore> m_store;
    Database *m_storeDatabase = nullptr;
    QPointer<AppointmentReminderWindow> m_window;
    QPointer<AlarmActionWindow> m_alarms;
    SystemActions *m_actions = nullptr;
    const HelpService *m_help = nullptr;
};
