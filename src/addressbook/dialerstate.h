#pragma once

#include "addressbook/phonedialerrules.h"
#include "platform/telephonyline.h"

#include <QObject>
#include <QTimer>

class RecentList;

// The phone dialer's call logic over a telephony line: dialling with the dial history, hanging
// up, the status line, and the redial countdown after a busy ending.
//   Ready -> Calling: a dial the line accepted. Calling -> Ready: Hang Up, or the call ended.
//   Calling -> Countdown: ended busy while redial is on; the countdown dials again when it runs
//   out (Calling), or Dial, the redial switch, Modem Settings or Select fields end it.
class DialerState : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Ready, Calling, Countdown };
    enum class Status {
        Ready, Dialing, Busy, Connected, Disconnected, DisconnectedBusy, Error, InitializationError,
        ReplyError, Pause
    };
    enum class DialOutcome { Dialling, NoDevices, NoNumber, NotDiallable, Failed };

    // `line` and `history` outlive the state.
    DialerState(TelephonyLine &line, RecentList &history, QObject *parent = nullptr);

    DialerSettings &settings() { return m_settings; }
    const DialerSettings &settings() const { return m_settings; }

    // The lines that can dial, asked of the line now; with `askDevices` false only the lines
    // there are, without writing to any device (the dialer's start: devices are asked only when
    // the user asks for the list).
    void enumerateDevices(bool askDevices = true);
    const QList<TelephonyLine::Device> &devices() const { return m_devices; }
    // Opens the chosen line (by name, any letter case), else the default one; "Initialization
    // error" when none opens.
    // With `defaultToo` false nothing opens unless a listed line has the chosen name.
    bool openLine(bool defaultToo = true);
    void closeLine();

    Mode mode() const { return m_mode; }
    bool redialPending() const { return m_redialPending; }
    int countdown() const { return m_countdown; }
    bool countdownRunning() const { return m_timer.isActive(); }

    Status status() const { return m_status; }
    // "Status: " and the status text, in the loaded language.
    QString statusText() const;
    void setStatus(Status status);

    // Dial Number: checks the number (and the prefix to be dialled) before anything is sent,
    // adds it to the history and dials.
    DialOutcome dial(const QString &number);
    void hangUp();
    // The redial switch, Modem Settings... and Select fields...: no redial pending, and a
    // running countdown ends in Ready.
    void interrupt();
    void setRedial(bool on);
    // Closing: a countdown ends.
    void stopCountdown() { m_timer.stop(); }

    // One second of the countdown (the timer's step).
    void tick();

signals:
    void modeChanged(DialerState::Mode mode);
    void statusChanged(const QString &text);

private:
    void setMode(Mode mode);
    void lineState(TelephonyLine::CallState state, TelephonyLine::DisconnectReason reason);
    void stopTimer();

    TelephonyLine &m_line;
    RecentList &m_history;
    DialerSettings m_settings;
    QList<TelephonyLine::Device> m_devices;
    Mode m_mode = Mode::Ready;
    Status m_status = Status::Ready;
    bool m_redialPending = false;
    int m_countdown = 0;
    QString m_number; // the number of the last dial
    QTimer m_timer;
};
