/*
 * Ties the main timer, the tray icon and the global hot key to the main window. The constructor
 * does the wiring, start brings the services up and stop takes them down again. Timer signals
 * update the clock label, the tray date and the error notices, while the small query methods read
 * window and database state at the moment of the call.
 */
#include "shell/ui/frameservices.h"

#include "data/database.h"
#include "data/reminderqueue.h"
#include "platform/clock.h"
#include "platform/globalhotkey.h"
#include "shell/appcontext.h"
#include "shell/hotkeytext.h"
#include "shell/options.h"
#include "shell/ui/messagebox.h"

#include <QEvent>
#include <QWidget>

// The head of a queue of the database open at the time of asking; none while it is closed.
class FrameServices::QueueHead final : public ReminderQueueHead
{
public:
    QueueHead(const AppContext &context, ReminderQueue::Table table) : m_context(context), m_table(table) {}
    std::optional<Moment> firstRemind() const override
    {
        // Looked up on each call instead of being stored, because the open database can change or
        // go away during this object's life.
        Database *db = m_context.database();
        if (!db || !db->isOpen())
            return std::nullopt;
        const std::optional<ReminderQueue::Entry> head = ReminderQueue(*db, m_table).head();
        if (!head)
            return std::nullopt;
        return head->remind;
    }

private:
    const AppContext &m_context;
    ReminderQueue::Table m_table;
};

// parts is moved into m_parts, so m_tray has to read the member, not the parameter, and m_parts
// must be initialised before it. A null hotKey is replaced by one from createGlobalHotKey.
FrameServices::FrameServices(AppContext &context, FrameParts parts, std::unique_ptr<GlobalHotKey> hotKey,
                             QObject *parent)
    : QObject(parent),
      m_context(context),
      m_parts(std::move(parts)),
      m_appointmentQueue(std::make_unique<QueueHead>(context, ReminderQueue::Table::Appointments)),
      m_addressQueue(std::make_unique<QueueHead>(context, ReminderQueue::Table::AddressBook)),
      m_timer(context.clock(), *this),
      m_tray(m_parts.mainWindow),
      m_hotKey(hotKey ? std::move(hotKey) : createGlobalHotKey())
{
    // The timer gets plain pointers while the unique_ptr members keep ownership, so both queues
    // must exist for as long as the timer may ask them.
    m_timer.setQueue(ReminderKind::Appointments, m_appointmentQueue.get());
    m_timer.setQueue(ReminderKind::Addresses, m_addressQueue.get());
    m_timer.setShell(&context.shell());
    connect(&m_timer, &MainTimer::clockDue, this, &FrameServices::updateClockLabel);
    connect(&m_timer, &MainTimer::dateChanged, this, &FrameServices::onDateChanged);
    // Queued: the box must not open inside the tick.
    connect(&m_timer, &MainTimer::failed, this, &FrameServices::reportFailure, Qt::QueuedConnection);
    connect(
        &m_timer, &MainTimer::filesNotOpened, this,
        [](const QString &message) { showNotice(MessageKind::Error, message); }, Qt::QueuedConnection);
    connect(&m_timer, &MainTimer::appointmentWaveFired, &context.events(), &DataEvents::appointmentsChanged);

    m_tray.setMenu(m_parts.trayMenu);
    m_tray.setShowMainWindow(m_parts.showMainWindow);
    m_hotKey->setActivated([this] {
        if (m_parts.showMainWindow)
            m_parts.showMainWindow();
    });
    // The window shows the current time from its first painted frame, not a blank or stale
    // clock until the next tick.
    if (m_parts.mainWindow)
        m_parts.mainWindow->installEventFilter(this);
}

// Destruction repeats the teardown, so stop has to cope with services that were never started or
// are already stopped.
FrameServices::~FrameServices() { stop(); }

void FrameServices::start()
{
    const QDate today = m_context.clock().today().date();
    m_tray.add(today);
    m_hooks.install();
    // While no options are loaded, no hot key is registered here.
    if (m_context.options())
        applyHotKey(m_context.options()->general.hotkey);
    // Started last, so that ticks find the tray icon and the hot key already set up.
    m_timer.start();
}

void FrameServices::stop()
{
    // Stopped first, so that no further tick updates the tray icon once it is removed.
    m_timer.stop();
    m_tray.remove();
    m_hotKey->unregisterKey();
}

void FrameServices::applyHotKey(const QString &text)
{
    // Runs before the text is parsed, so text that gives no key leaves the hot key off instead of
    // keeping the former one.
    m_hotKey->unregisterKey();
    // A key the desktop refuses is not reported: it simply never arrives.
    if (const std::optional<QKeyCombination> key = hotKeyFromText(text))
        m_hotKey->registerKey(*key);
}

void FrameServices::updateClockLabel()
{
    // Both callbacks are required, since either may be needed depending on the option.
    if (!m_parts.showClock || !m_parts.hideClock)
        return;
    // Without loaded options the clock is shown; it is hidden only when they say so.
    if (m_context.options() && !m_context.options()->general.showClock)
        m_parts.hideClock();
    else
        m_parts.showClock(clockLabelText(m_context.clock().now().time()));
}

bool FrameServices::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parts.mainWindow && event->type() == QEvent::Show)
        updateClockLabel();
    return QObject::eventFilter(watched, event);
}

void FrameServices::onDateChanged(const QDate &today)
{
    if (m_parts.refreshTodayLabel)
        m_parts.refreshTodayLabel();
    m_tray.setDate(today);
}

// Found at a tick, while the user may be typing elsewhere in the program.
void FrameServices::reportFailure(const QString &message) { showNotice(MessageKind::Error, message); }

bool FrameServices::isMainWindowVisible() const { return m_parts.mainWindow && m_parts.mainWindow->isVisible(); }

// The :: reaches the free function; without it this method would call itself without end.
bool FrameServices::isMessageBoxUp() const { return ::isMessageBoxUp(); }

bool FrameServices::isDatabaseOpen() const
{
    // A null database counts as not open, and in isDatabaseBusy as not busy.
    const Database *db = m_context.database();
    return db && db->isOpen();
}

bool FrameServices::isDatabaseBusy() const
{
    const Database *db = m_context.database();
    return db && db->isBusy();
}

bool FrameServices::isEditorOpen(ReminderKind kind) const
{
    const WindowRegistry &windows = m_context.windows();
    // Any kind other than Appointments is answered from the address editors, so a new kind would
    // need its own case here.
    return kind == ReminderKind::Appointments ? !windows.openAppointmentEditors().isEmpty()
                                              : !windows.openAddressEditors().isEmpty();
}
