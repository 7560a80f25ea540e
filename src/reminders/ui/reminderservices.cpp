/*
 * Turns a request for due reminders into a window and a ReminderWave for the caller.
 * showDueReminders() picks the kind, and fillWindow() makes that kind's window if none is open,
 * fills it while it is still hidden, and then shows, keeps or deletes it. The windows read and
 * write through stores that are made on first use and made anew when the context has another
 * database. Alarm action codes take a separate path into a window of their own.
 */
#include "reminders/ui/reminderservices.h"

#include "reminders/birthdayreminders.h"
#include "reminders/reminderstore.h"
#include "shell/appcontext.h"
#include "shell/ui/help.h"
#include "shell/ui/latewindows.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
constexpr int AppointmentReminderHelp = 9;
constexpr int AddressReminderHelp = 22;
} // namespace

ReminderServices::ReminderServices(AppContext &context, SoundPlayer &sound, QObject *parent)
    : QObject(parent), m_context(context), m_sound(sound)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &ReminderServices::closeWindows);
}

// The windows go here, in the destructor's body, because the member stores they refer to are
// destroyed only after it. A window already gone has left its QPointer null.
ReminderServices::~ReminderServices()
{
    // The windows write through the stores while they close.
    if (m_window)
        delete m_window.data();
    if (m_addressWindow)
        delete m_addressWindow.data();
    if (m_alarms)
        delete m_alarms.data();
}

// Needs an open database in the context, since the pointer is dereferenced; showDueReminders()
// checks it first.
AppointmentReminderStore &ReminderServices::store()
{
    Database *db = m_context.database();
    if (!m_store || m_storeDatabase != db) {
        m_store = std::make_unique<AppointmentReminderStore>(*db, m_context.clock(), m_context.localeValues().sundayFirst);
        m_storeDatabase = db;
    }
    return *m_store;
}

AddressReminderStore &ReminderServices::addressStore()
{
    Database *db = m_context.database();
    if (!m_addressStore || m_addressStoreDatabase != db) {
        m_addressStore = std::make_unique<AddressReminderStore>(*db, m_context.clock());
        m_addressStoreDatabase = db;
    }
    return *m_addressStore;
}

template <typename Window>
ReminderWave ReminderServices::fillWindow(QPointer<Window> &window, const std::function<Window *()> &make,
                                          int helpContext)
{
    // Noted before make() sets the pointer, because the decision to show below depends on it.
    const bool created = !window;
    if (created) {
        window = make();
        if (m_help)
            installHelpKey(window, *m_help, helpContext);
    }
    const ReminderFill fill = window->fill();
    ReminderWave wave{fill.filesToOpen, fill.alarmActions, fill.errors.join(QLatin1Char('\n'))};
    // The wave is complete by now, so files, actions and errors reach the caller even when no
    // window remains. An open window with two older rows and an empty fill is neither deleted here
    // nor shown again below.
    if (window->reminderCount() == 0) {
        delete window.data();
        return wave;
    }
    // Reminders come at their time, whatever the user is doing in the program meanwhile.
    if (!fill.listed.isEmpty() || created)
        LateWindows::show(window, LateWindows::Kind::Reminder);
    return wave;
}

ReminderWave ReminderServices::showDueReminders(ReminderKind kind)
{
    if (!m_context.database())
        return {};
    if (kind == ReminderKind::Addresses) {
        return fillWindow<AddressReminderWindow>(
            m_addressWindow,
            [this] {
                auto *window = new AddressReminderWindow(m_context, addressStore(), m_sound);
                // The window gets a copy of the commands as they are now; setAddressCommands()
                // called later reaches only the next window made.
                window->setCommands(m_addressCommands);
                return window;
            },
            AddressReminderHelp);
    }
    return fillWindow<AppointmentReminderWindow>(
        m_window,
        [this] {
            auto *window = new AppointmentReminderWindow(m_context, store(), m_sound);
            window->setCommands(m_commands);
            return window;
        },
        AppointmentReminderHelp);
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

// A window whose snooze the database refuses ignores the close and stays. The alarm action window
// is left alone here.
void ReminderServices::closeWindows()
{
    if (m_window)
        m_window->close();
    if (m_addressWindow)
        m_addressWindow->close();
}
