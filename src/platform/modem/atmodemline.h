#pragma once

#include "platform/telephonyline.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

#include <memory>

class QSerialPort;

// A telephone line on a modem that answers AT commands on a serial port (a serial, USB or
// built-in modem). The lines are the serial ports whose modem answers "AT"; a dial is "ATD"
// with the dial string, whose modifiers (T, P, W, ",") the modem itself interprets. Results
// are read by line; lines it does not know (data after CONNECT, echoes) are skipped.
class AtModemLine final : public TelephonyLine
{
    Q_OBJECT
public:
    // `systemPorts` false: only the ports given to addPort are tried (tests).
    explicit AtModemLine(bool systemPorts = true, QObject *parent = nullptr);
    ~AtModemLine() override;

    // A port to try besides the system's serial ports (a pseudo-terminal in tests).
    void addPort(const QString &path) { m_extraPorts.append(path); }
    // The modem's guard time around the escape "+++" (its register S12: 1 s).
    void setGuardTime(int milliseconds) { m_guardTime = milliseconds; }

    // Every candidate port is opened and asked "AT" at once; those answering "OK" within
    // 500 ms are listed as "<description> (<port>)" with the port's path as the ID.
    QList<Device> devices() override;
    QList<Device> listedDevices() override;
    // The default line is the first one listed. A line opens when "ATE0V1X4" gives "OK".
    bool open(const QString &id) override;
    void close() override;
    bool isOpen() const override;
    bool dial(const QString &dialString) override;
    // A dial still in progress is cancelled with a carriage return; a connected call hangs up
    // by DTR low for a second, or, where the port refuses that (a pseudo-terminal), by the
    // escape "+++" between guard times and "ATH0".
    bool drop() override;

    static constexpr int ProbeTime = 500;
    static constexpr int OpenTime = 2000;
    static constexpr int SilenceTime = 90 * 1000;
    static constexpr int LineCap = 4096;

    // Takes the complete lines (ended by CR or LF) out of `buffer`, skipping empty ones; a
    // buffer past LineCap without a line end is dropped.
    static QList<QByteArray> takeLines(QByteArray &buffer);

private:
    enum class Call { None, Dialing, Connected, HangingUp };

    QStringList candidatePorts() const;
    void readResults();
    void handleResult(const QByteArray &line);
    void endCall(DisconnectReason reason);
    void finishHangUp(int generation);
    void portFailed();
    void escapeAndHangUpNow();

    QSerialPort *m_port = nullptr;
    QByteArray m_buffer;
    Call m_call = Call::None;
    bool m_escapeSent = false;
    int m_generation = 0; // steps of a hang-up belong to one opening
    QTimer m_silence;
    int m_guardTime = 1000;
    bool m_systemPorts;
    QStringList m_extraPorts;
    QList<Device> m_devices;
    bool m_enumerated = false;
};
