#pragma once

#include "reminders/ui/addressreminderwindow.h"
#include "reminders/ui/alarmactionwindow.h"
#include "reminders/ui/appointmentreminderwindow.h"
#include "shell/maintimer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AddressReminderStore;
class AppContext;
class AppointmentReminderStore;
class HelpService;
class SoundPlayer;
class SystemActions;

// The main timer's reminder hooks: makes the appointment or birthday reminder window on demand,
// fills it and shows it only when something was listed. At quit the open windows close, which
// snoozes what they list, so a log off or shut down keeps the reminders.
class ReminderServices : public QObject, public ReminderHooks
{
    Q_OBJECT
public:
    ReminderServices(AppContext &context, SoundPlayer &sound, QObject *parent = nullptr);
    ~ReminderServices() override;

    void setCommands(ReminderWindowCommands commands) { m_commands = std::move(commands); }
    void setAddressCommands(ReminderWindowCommands commands) { m_addressCommands = std::move(commands); }
    // Carries out the alarm actions; without it they are dropped. Not owned.
    void setSystemActions(SystemActions *actions) { m_actions = actions; }
    // F1 in the reminder window; without it F1 does nothing. Not owned.
    void setHelp(const HelpService *help) { m_help = help; }

    ReminderWave showDueReminders(ReminderKind kind) override;
    // Makes the alarm-action window when needed and queues the codes there.
    void queueAlarmActions(const QList<int> &codes) override;

    AppointmentReminderWindow *appointmentWindow() const { return m_window; }
    AddressReminderWindow *addressWindow() const { return m_addressWindow; }
    AlarmActionWindow *alarmWindow() const { return m_alarms; }
    // Closes the open reminder windows as their close boxes would (snoozing what they list).
    void closeWindows();

private:
    AppointmentReminderStore &store();
    AddressReminderStore &addressStore();
    // Fills a window made on demand; shows it when it lists something new, deletes it when it
    // lists nothing.
    template <typename Window>
    ReminderWave fillWindow(QPointer<Window> &window, const std::function<Window *()> &make, int helpContext);

    AppContext &m_context;
    SoundPlayer &m_sound;
    ReminderWindowCommands m_commands;
    ReminderWindowCommands m_addressCommands;
    std::unique_ptr<AppointmentReminderStore> m_store;
    Database *m_storeDatabase = nullptr;
    std::unique_ptr<AddressReminderStore> m_addressStore;
    Database *m_addressStoreDatabase = nullptr;
    QPointer<AppointmentReminderWindow> m_window;
    QPointer<AddressReminderWindow> m_addressWindow;
    QPointer<AlarmActionWindow> m_alarms;
    SystemActions *m_actions = nullptr;
    const HelpService *m_help = nullptr;
};
