/*
 * Drives phone calls as a small state machine over a telephony line. `dial()` checks and sends a
 * number; the line then reports back through `lineState()`, which sets the status and the mode. A
 * busy ending can start the one-second timer, whose `tick()` counts down and calls `dial()` again
 * with the remembered number. The device list must be filled by `enumerateDevices()` first, since
 * `dial()` refuses to work with an empty one.
 */
#include "addressbook/dialerstate.h"

#include "shell/recentlist.h"
#include "shell/texts.h"

DialerState::DialerState(TelephonyLine &line, RecentList &history, QObject *parent)
    : QObject(parent), m_line(line), m_history(history)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &DialerState::tick);
    connect(&m_line, &TelephonyLine::callState, this, &DialerState::lineState);
    // A reply error changes only the status text; the mode stays as it is.
    connect(&m_line, &TelephonyLine::replyError, this, [this] { setStatus(Status::ReplyError); });
}

void DialerState::enumerateDevices(bool askDevices)
{
    m_devices = askDevices ? m_line.devices() : m_line.listedDevices();
}

// The first listed device with the chosen name wins. If none matches, the ID stays empty, and that
// empty ID is what asks the line for its default device.
bool DialerState::openLine(bool defaultToo)
{
    QString id;
    for (const TelephonyLine::Device &device : std::as_const(m_devices)) {
        if (device.name.compare(m_settings.activeDevName, Qt::CaseInsensitive) == 0) {
            id = device.id;
            break;
        }
    }
    if (id.isEmpty() && !defaultToo)
        return false;
    if (m_line.open(id))
        return true;
    setStatus(Status::InitializationError);
    return false;
}

void DialerState::closeLine() { m_line.close(); }

QString DialerState::statusText() const
{
    QString text;
    switch (m_status) {
    case Status::Ready: text = uiText("Ready text", "Ready"); break;
    case Status::Dialing: text = uiText("Dialing text", "Dialing") + QLatin1Char(' ') + m_number; break;
    case Status::Busy: text = uiText("Busy text", "Busy"); break;
    case Status::Connected: text = uiText("Sending Notifications message 7", "Connected"); break;
    case Status::Disconnected: text = uiText("Sending Notifications message 8", "Disconnected"); break;
    case Status::DisconnectedBusy:
        text = uiText("Sending Notifications message 8", "Disconnected") + QStringLiteral(", ")
               + uiText("Busy text", "Busy");
        break;
    case Status::Error: text = uiText("Error text", "Error"); break;
    case Status::InitializationError: text = uiText("Initialization error", "Initialization error"); break;
    case Status::ReplyError: text = uiText("Line reply error", "Line reply error"); break;
    case Status::Pause:
        // Shown before the count goes down.
        text = uiText("Pause", "Pause") + QStringLiteral(": ") + QString::number(m_countdown + 1);
        break;
    }
    return uiText("Status caption (Import)", "Status") + QStringLiteral(": ") + text;
}

// Emits even when the status is unchanged: during a countdown the status stays `Pause` while its
// text changes every second.
void DialerState::setStatus(Status status)
{
    m_status = status;
    emit statusChanged(statusText());
}

void DialerState::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

// A running countdown falls back to `Ready` here, so callers that want another mode must set it
// afterwards.
void DialerState::stopTimer()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    if (m_mode == Mode::Countdown)
        setMode(Mode::Ready);
}

DialerState::DialOutcome DialerState::dial(const QString &number)
{
    // Any dial attempt ends a pending redial, even one that is refused by the checks below.
    m_redialPending = false;
    stopTimer();
    if (m_devices.isEmpty())
        return DialOutcome::NoDevices;
    if (number.isEmpty())
        return DialOutcome::NoNumber;
    if (!isDiallable(number) || (m_settings.dialPrefix && !isDiallable(m_settings.prefix)))
        return DialOutcome::NotDiallable;
    // Added before the line is opened, so a number that passes the checks is in the history even
    // if the call then fails.
    m_history.add(number);
    m_number = number;
    // Without a chosen line nothing was opened at the start: the default line opens now.
    if (!m_line.isOpen() && !openLine()) {
        // `openLine()` has already set the initialization error as the status, so only the mode is
        // set here.
        setMode(Mode::Ready);
        return DialOutcome::Failed;
    }
    if (m_line.dial(dialString(number, m_settings))) {
        setMode(Mode::Calling);
        return DialOutcome::Dialling;
    }
    setMode(Mode::Ready);
    setStatus(Status::Error);
    return DialOutcome::Failed;
}

void DialerState::hangUp()
{
    m_redialPending = false;
    stopTimer();
    if (m_line.drop()) {
        setMode(Mode::Ready);
        return;
    }
    // The line did not drop the call, so the mode is `Calling` and not `Ready`.
    setMode(Mode::Calling);
    setStatus(Status::Error);
}

void DialerState::interrupt()
{
    m_redialPending = false;
    if (!m_timer.isActive())
        return;
    stopTimer();
    setStatus(Status::Ready);
}

void DialerState::setRedial(bool on)
{
    interrupt();
    m_settings.redial = on;
}

// With an interval of 5, the first five ticks show "Pause: 5" down to "Pause: 1" and the sixth one
// dials.
void DialerState::tick()
{
    if (m_countdown > 0) {
        --m_countdown;
        setStatus(Status::Pause);
        return;
    }
    stopTimer();
    // The argument refers to `m_number` itself, so `dial()` must not clear that member before it
    // has used the number.
    dial(m_number);
}

void DialerState::lineState(TelephonyLine::CallState state, TelephonyLine::DisconnectReason reason)
{
    using State = TelephonyLine::CallState;
    switch (state) {
    case State::Dialing: setStatus(Status::Dialing); break;
    case State::Busy: setStatus(Status::Busy); break;
    case State::Connected: setStatus(Status::Connected); break;
    case State::Disconnected: {
        const bool busy = reason == TelephonyLine::DisconnectReason::Busy;
        setStatus(busy ? Status::DisconnectedBusy : Status::Disconnected);
        // `hangUp()` clears the pending flag and stops the timer, so both must be set after it,
        // never before.
        hangUp();
        m_redialPending = busy;
        if (busy && m_settings.redial) {
            m_countdown = m_settings.redialInterval;
            m_timer.start();
            setMode(Mode::Countdown);
        }
        break;
    }
    case State::Idle:
        // An idle report that follows a busy ending must not end the countdown that has just
        // begun.
        if (m_mode != Mode::Countdown)
            setMode(Mode::Ready);
        break;
    }
}
