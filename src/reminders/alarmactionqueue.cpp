/*
 * Holds the offered action apart from those queued behind it: show() moves the head out, and
 * tick(), confirm() or cancel() ends the offer.
 */
#include "reminders/alarmactionqueue.h"

bool AlarmActionQueue::append(const QList<int> &codes)
{
    for (const int code : codes) {
        if (code >= 2 && code <= 4)
            m_queue.append(code);
    }
    return m_state != State::Counting && !m_queue.isEmpty();
}

void AlarmActionQueue::show()
{
    if (m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    m_secondsLeft = CountdownSeconds;
    m_state = State::Counting;
}

bool AlarmActionQueue::tick()
{
    if (m_state != State::Counting)
        return false;
    // From 10, nine ticks count down to 1 and the tenth confirms. The code confirm() returns is
    // dropped here, but current() still gives it.
    if (m_secondsLeft <= 1) {
        confirm();
        return true;
    }
    --m_secondsLeft;
    return false;
}

int AlarmActionQueue::confirm()
{
    const int code = m_current;
    m_queue.clear();
    m_state = State::Closed;
    return code;
}

bool AlarmActionQueue::cancel()
{
    m_state = m_queue.isEmpty() ? State::Closed : State::Waiting;
    return m_state == State::Waiting;
}

QString alarmCountdownText(const QString &prefix, int seconds)
{
    return prefix + QLatin1Char(' ') + QString::number(seconds);
}
