#pragma once

#include "reminders/alarmactionqueue.h"

#include <QTimer>
#include <QWidget>

class DialogButton;
class QLabel;
class SystemActions;

// "Alarm Actions": offers one queued system action at a time with a ten-second countdown. OK or
// the countdown's end carries it out and drops the rest; Cancel, Esc or the close box drop it and
// offer the next half a second later. Its texts are set once, when it is made.
class AlarmActionWindow : public QWidget
{
    Q_OBJECT
public:
    explicit AlarmActionWindow(SystemActions &actions, QWidget *parent = nullptr);

    // Queues the codes (only 2-4 count) and shows the window when it is not counting down.
    void append(const QList<int> &codes);

    const AlarmActionQueue &queue() const { return m_queue; }
    QString titleText() const;
    QString explanationText() const;
    QString countdownText() const;
    bool isCountingDown() const { return m_countdown.isActive(); }
    bool isReshowArmed() const { return m_reshow.isActive(); }

    void confirm();
    void cancel();

public slots:
    // The timers' slots; tests call them to step the clock.
    void countdownTick();
    void reshowTick();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void offer();
    void showCountdown();
    void carryOut(int code);

    SystemActions &m_actions;
    AlarmActionQueue m_queue;
    QTimer m_countdown;
    QTimer m_reshow;
    bool m_confirmed = false;
    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
    QLabel *m_timeLeft = nullptr;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
    QString m_prefix;
};
