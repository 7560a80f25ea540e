#include "reminders/ui/reminderservices.h"

#include "reminders/reminderstore.h"
#include "shell/appcontext.h"
#include "shell/ui/help.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
constexpr int AppointmentReminderHelp = 9;
} // namespace

ReminderServices::ReminderServices(AppContext &context, SoundPlayer &sound, QObject *parent)
    : QObject(parent), m_context(context), m_sound(sound)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ReminderServices::closeWindows);
}

ReminderServices::~ReminderServices()
{
    // The window writes through the store while it closes.
    if (m_window)
        delete m_window.data();
    if (m_alarms)
        delete m_alarms.data();
}

AppointmentReminderStore &ReminderServices::store()
{
    Database *db = m_context.database();
    if (!m_store || m_storeDatabase != db) {
        m_store = std::make_unique<AppointmentReminderStore>(*db, m_context.clock(), m_context.localeValues().sundayFirst);
        m_storeDatabase = db;
    }
    return *m_store;
}

ReminderWave ReminderServices::showDueReminders(ReminderKind kind)
{
    if (kind != ReminderKind::Appointments || !m_context.database())
        return {};
    const bool created = !m_window;
    if (created) {
        m_window = new AppointmentReminderWindow(m_context, store(), m_sound);
        m_window->setCommands(m_commands);
        if (m_help)
            installHelpKey(m_window, *m_help, AppointmentReminderHelp);
    }
    const ReminderFill fill = m_window->fill();
    ReminderWave wave{fill.filesToOpen, fill.alarmActions, fill.errors.join(QLatin1Char('\n'))};
    if (m_window->reminderCount() == 0) {
        delete m_window.data();
        return wave;
    }
    if (!fill.listed.isEmpty() || created) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    return wave;
}

void ReminderServices::queueAlarmActions(const QList<int> &codes)
{
    if (!m_actions || codes.isEmpty())
        return;
    // A window that has closed is only waiting for its deletion: the codes go to a new one.
    if (m_alarms && m_alarms->queue().state() == AlarmActionQueue::State::Closed)
        m_alarms.clear();
    if (!m_alarms)
        m_alarms = new AlarmActionWindow(*m_actions);
    m_alarms->append(codes);
    // Codes that are no system action leave a new window unshown.
    if (m_alarms->queue().state() == AlarmActionQueue::State::Closed)
        delete m_alarms.data();
}

void ReminderServices::closeWindows()
{
    if (m_window)
        m_window->close();
}
