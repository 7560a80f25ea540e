#pragma once

#include "reminders/ui/appointmentreminderwindow.h"
#include "shell/maintimer.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AppContext;
class AppointmentReminderStore;
class SoundPlayer;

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

    ReminderWave showDueReminders(ReminderKind kind) override;
    // The alarm-action window does not exist yet: the codes are dropped.
    void queueAlarmActions(const QList<int> &codes) override;

    AppointmentReminderWindow *appointmentWindow() const { return m_window; }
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
};
