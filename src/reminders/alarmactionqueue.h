#pragma once

#include <QList>
#include <QString>

// The alarm-action window's rules without the window: one system action offered at a time with a
// ten-second countdown; OK or the countdown's end carries it out and drops the rest; Cancel drops
// it and the next queued action is offered after a short wait.
class AlarmActionQueue
{
public:
    enum class State { Closed, Counting, Waiting };
    static constexpr int CountdownSeconds = 10;
    static constexpr int ReshowDelayMs = 500;

    State state() const { return m_state; }
    int current() const { return m_current; }
    int secondsLeft() const { return m_secondsLeft; }
    int queued() const { return int(m_queue.size()); }

    // Appends codes 2-4 (others are ignored). True when the window is to be shown now: it was
    // closed or waiting to re-show.
    bool append(const QList<int> &codes);
    // The window shows: the head becomes the offered action with a fresh countdown.
    void show();
    // One countdown second; true when the action is to be carried out now.
    bool tick();
    // OK: the offered action is to be carried out; whatever is queued is dropped.
    int confirm();
    // Cancel, Esc or the close box. True when another action waits to be offered.
    bool cancel();

private:
    QList<int> m_queue;
    State m_state = State::Closed;
    int m_current = 0;
    int m_secondsLeft = 0;
};

// "Time remaining: " + " " + n: the built-in prefix carries its own blank, so two show.
QString alarmCountdownText(const QString &prefix, int seconds);
