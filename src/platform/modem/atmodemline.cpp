/*
 * Drives a modem on a serial port with AT commands: it finds ports where one answers, opens a
 * line, dials and hangs up. Probing and opening block up to short deadlines. Once a line is open,
 * arriving bytes are cut into result lines, and these move the call between None, Dialing,
 * Connected and HangingUp, with callState telling the outside. The delayed steps of a hang-up
 * remember m_generation; opening, closing or losing the port raises it, so that steps left over
 * from before do nothing.
 */
#include "platform/modem/atmodemline.h"

#include <QFileInfo>

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

namespace {

bool configure(QSerialPort &port)
{
    return port.setBaudRate(QSerialPort::Baud115200) && port.setDataBits(QSerialPort::Data8)
           && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
           && port.setFlowControl(QSerialPort::NoFlowControl);
}

// Writes and waits until the bytes have left; false when the port took none.
bool send(QSerialPort &port, const QByteArray &bytes, int waitMs = 200)
{
    if (port.write(bytes) != bytes.size())
        return false;
    // The result of the wait does not count: true means that the port took the bytes into its
    // buffer, not that the modem has them.
    port.waitForBytesWritten(waitMs);
    return true;
}

// Reads until a line "OK" (true) or "ERROR" or the deadline (false).
bool waitForOk(QSerialPort &port, QByteArray &buffer, QDeadlineTimer deadline)
{
    // Lines already in the buffer are looked at before waiting for more. Other lines, such as the
    // echoed "AT", are passed over, and an unfinished one stays in the buffer for the next round.
    for (;;) {
        for (const QByteArray &line : AtModemLine::takeLines(buffer)) {
            if (line == "OK")
                return true;
            if (line == "ERROR")
                return false;
        }
        // At the deadline this still takes what has already arrived.
        if (!port.waitForReadyRead(int(std::max<qint64>(0, deadline.remainingTime()))))
            return false;
        buffer += port.readAll();
    }
}

QString shownPortName(const QString &path)
{
    return path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
}

} // namespace

AtModemLine::AtModemLine(bool systemPorts, QObject *parent) : TelephonyLine(parent), m_systemPorts(systemPorts)
{
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        // Only a dial still without result may time out; a call that got through is left alone.
        if (m_call != Call::Dialing)
            return;
        // Any character cancels the dial.
        if (m_port)
            m_port->write("\r");
        endCall(DisconnectReason::Other);
    });
}

AtModemLine::~AtModemLine() { close(); }

// CR and LF each end a line and empty lines are dropped, so "\r\nOK\r\nCON" gives "OK" and leaves
// "CON" in the buffer until its end arrives.
QList<QByteArray> AtModemLine::takeLines(QByteArray &buffer)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        const char c = buffer.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const QByteArray line = buffer.mid(start, i - start).trimmed();
        if (!line.isEmpty())
            lines.append(line);
        start = i + 1;
    }
    buffer.remove(0, start);
    // A device that sends no line ends would otherwise make the buffer grow without limit.
    if (buffer.size() > LineCap)
        buffer.clear();
    return lines;
}

// The order matters: open() without an ID takes the first port that answered. Extra ports come
// after the system's, and one already listed is not repeated.
QStringList AtModemLine::candidatePorts() const
{
    QStringList paths;
    if (m_systemPorts) {
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            const QString name = info.portName();
            if (name.startsWith(QLatin1String("ttyS")) || name.startsWith(QLatin1String("ttyUSB"))
                || name.startsWith(QLatin1String("ttyACM")))
                paths.append(info.systemLocation());
        }
    }
    for (const QString &path : m_extraPorts)
        if (!paths.contains(path))
            paths.append(path);
    return paths;
}

QList<TelephonyLine::Device> AtModemLine::devices()
{
    struct Probe
    {
        std::unique_ptr<QSerialPort> port;
        QByteArray buffer;
        QString path;
    };
    // The port the open line holds answers no probe; it stays listed.
    const QString held = m_port ? m_port->portName() : QString();
    std::vector<Probe> probes;
    QList<Device> found;
    const QStringList paths = candidatePorts();
    for (const QString &path : paths) {
        if (path == held)
            continue;
        auto port = std::make_unique<QSerialPort>();
        port->setPortName(path);
        if (!port->open(QIODevice::ReadWrite))
            continue; // missing, busy or not ours to open (the group "dialout")
        if (!configure(*port) || !port->clear() || !send(*port, "AT\r", 50))
            continue;
        probes.push_back({std::move(port), {}, path});
    }
    // All ports were asked at once; each answer is read within the same 500 ms.
    const QDeadlineTimer deadline(ProbeTime);
    QStringList answering;
    // A silent first port may use up the whole 500 ms; the ports after it are then read with a
    // wait of zero. Eight silent ports thus take about as long as one, not 4 s.
    for (Probe &probe : probes)
        if (waitForOk(*probe.port, probe.buffer, deadline))
            answering.append(probe.path);
    probes.clear();
    for (const QString &path : paths) {
        if (path != held && !answering.contains(path))
            continue;
        const QString description = QSerialPortInfo(path).description();
        found.append({(description.isEmpty() ? QStringLiteral("Modem") : description) + QStringLiteral(" (")
                          + shownPortName(path) + QLatin1Char(')'),
                      path});
    }
    m_devices = found;
    // Set even when no modem answered: open() without an ID then fails at once instead of probing
    // all ports again.
    m_enumerated = true;
    return found;
}

// Opens no port and waits for no answer, so a port without a modem is listed too. It leaves
// m_devices alone, as open() without an ID must choose among ports that answered.
QList<TelephonyLine::Device> AtModemLine::listedDevices()
{
    QList<Device> listed;
    for (const QString &path : candidatePorts()) {
        if (!QFileInfo::exists(path))
            continue;
        const QString description = QSerialPortInfo(path).description();
        listed.append({(description.isEmpty() ? QStringLiteral("Modem") : description) + QStringLiteral(" (")
                           + shownPortName(path) + QLatin1Char(')'),
                       path});
    }
    return listed;
}

bool AtModemLine::open(const QString &id)
{
    // The old line is given up first, even if the new port then cannot be opened.
    close();
    QString path = id;
    if (path.isEmpty()) {
        if (!m_enumerated)
            devices();
        if (m_devices.isEmpty())
            return false;
        path = m_devices.first().id;
    }
    auto *port = new QSerialPort(this);
    port->setPortName(path);
    QByteArray buffer;
    // E0 turns the echo off, V1 asks for results as words, which handleResult() compares, and X4
    // lets the modem report a busy line and a missing dial tone.
    if (!port->open(QIODevice::ReadWrite) || !configure(*port) || !port->clear()
        || !send(*port, "ATE0V1X4\r") || !waitForOk(*port, buffer, QDeadlineTimer(OpenTime))) {
        delete port;
        return false;
    }
    // Set only after the modem's OK, so isOpen() is not true for a port that failed the handshake.
    // The signals are connected after it as well, or readResults() could take the answer
    // waitForOk() is waiting for.
    m_port = port;
    // May hold the start of a line that came in together with the OK.
    m_buffer = buffer;
    m_call = Call::None;
    ++m_generation;
    connect(port, &QSerialPort::readyRead, this, &AtModemLine::readResults);
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Qt reports this error when the device disappears. Others, such as a timed-out wait in
        // send(), leave the line open.
        if (error == QSerialPort::ResourceError)
            portFailed();
    });
    return true;
}

bool AtModemLine::isOpen() const { return m_port != nullptr; }

// Blocks for two guard times, because a modem takes "+++" as the escape to command mode only with
// silence before and after it. If drop() has already sent the escape, only the hang-up command is
// left.
void AtModemLine::escapeAndHangUpNow()
{
    if (!m_escapeSent) {
        QThread::msleep(m_guardTime);
        send(*m_port, "+++");
        QThread::msleep(m_guardTime);
    }
    send(*m_port, "ATH0\r");
}

void AtModemLine::close()
{
    if (!m_port)
        return;
    // Raised before the port is deleted: a hang-up step still waiting on its timer would otherwise
    // use a null m_port.
    ++m_generation;
    m_silence.stop();
    if (m_call == Call::Dialing)
        send(*m_port, "\r");
    else if (m_call == Call::Connected || m_call == Call::HangingUp) {
        // Closing leaves DTR low where the port has it; a pseudo-terminal needs the escape.
        if (!m_port->setDataTerminalReady(false))
            escapeAndHangUpNow();
    }
    m_call = Call::None;
    // Keeps a late error from the closing port from reaching portFailed().
    m_port->disconnect(this);
    m_port->close();
    delete m_port;
    m_port = nullptr;
    m_buffer.clear();
}

bool AtModemLine::dial(const QString &dialString)
{
    // A call that is still hanging up also blocks a new one.
    if (!m_port || m_call != Call::None)
        return false;
    const QByteArray command = "ATD" + dialString.toLatin1() + '\r';
    if (m_port->write(command) != command.size())
        return false;
    m_call = Call::Dialing;
    m_escapeSent = false;
    // Success here means only that the command was handed to the port. The outcome comes later
    // through callState, at the latest when this timer runs out.
    m_silence.start(SilenceTime);
    emit callState(CallState::Dialing, DisconnectReason::Normal);
    return true;
}

bool AtModemLine::drop()
{
    switch (m_call) {
    case Call::None:
    case Call::HangingUp:
        return true;
    case Call::Dialing:
        // A cancelled dial goes straight to Idle, without Disconnected. A "NO CARRIER" that the
        // modem sends afterwards finds no call and is ignored.
        if (m_port->write("\r") != 1)
            return false;
        m_silence.stop();
        m_call = Call::None;
        emit callState(CallState::Idle, DisconnectReason::Normal);
        return true;
    case Call::Connected:
        break;
    }
    m_call = Call::HangingUp;
    m_escapeSent = false;
    const int generation = m_generation;
    if (m_port->setDataTerminalReady(false)) {
        // DTR stays low for one second to make the modem hang up and is then raised again, since
        // the port remains open for the next call.
        QTimer::singleShot(1000, this, [this, generation] {
            if (generation != m_generation)
                return;
            m_port->setDataTerminalReady(true);
            finishHangUp(generation);
        });
        return true;
    }
    m_port->clearError();
    // Without DTR the escape does the work: silence, "+++", silence, then ATH0. Timers replace the
    // sleeps of escapeAndHangUpNow(), so the event loop keeps running.
    QTimer::singleShot(m_guardTime, this, [this, generation] {
        if (generation != m_generation)
            return;
        m_port->write("+++");
        // From here on, a close() sends ATH0 without repeating the escape and its pauses.
        m_escapeSent = true;
        QTimer::singleShot(m_guardTime, this, [this, generation] {
            if (generation != m_generation)
                return;
            m_port->write("ATH0\r");
            finishHangUp(generation);
        });
    });
    return true;
}

// Reports Idle without waiting for the modem to confirm the hang-up.
void AtModemLine::finishHangUp(int generation)
{
    if (generation != m_generation || m_call != Call::HangingUp)
        return;
    m_call = Call::None;
    emit callState(CallState::Idle, DisconnectReason::Normal);
}

void AtModemLine::readResults()
{
    if (!m_port)
        return;
    m_buffer += m_port->readAll();
    for (const QByteArray &line : takeLines(m_buffer))
        handleResult(line);
}

// Results count only while dialing or connected. The "OK" to ATH0 or a "NO CARRIER" during a
// hang-up changes nothing, as finishHangUp() ends that call.
void AtModemLine::handleResult(const QByteArray &line)
{
    if (m_call == Call::Dialing) {
        // Compared by its start, since a speed may follow, as in "CONNECT 9600".
        if (line.startsWith("CONNECT")) {
            m_silence.stop();
            m_call = Call::Connected;
            emit callState(CallState::Connected, DisconnectReason::Normal);
        }
        else if (line == "BUSY")
            endCall(DisconnectReason::Busy);
        else if (line == "NO CARRIER" || line == "NO ANSWER")
            endCall(DisconnectReason::Normal);
        else if (line == "NO DIALTONE" || line == "NO DIAL TONE")
            endCall(DisconnectReason::Other);
        else if (line == "ERROR") {
            // The modem rejected the command, so no call existed: replyError and Idle are sent,
            // but no Disconnected.
            m_silence.stop();
            m_call = Call::None;
            emit replyError();
            emit callState(CallState::Idle, DisconnectReason::Normal);
        }
    }
    else if (m_call == Call::Connected && line == "NO CARRIER")
        endCall(DisconnectReason::Normal);
}

// The reason travels with Disconnected only; "BUSY" gives Disconnected with Busy, then Idle with
// Normal.
void AtModemLine::endCall(DisconnectReason reason)
{
    m_silence.stop();
    m_call = Call::None;
    emit callState(CallState::Disconnected, reason);
    emit callState(CallState::Idle, DisconnectReason::Normal);
}

void AtModemLine::portFailed()
{
    // Unplugged: the call ends and the line is gone.
    const bool inCall = m_call == Call::Dialing || m_call == Call::Connected;
    ++m_generation;
    m_silence.stop();
    m_call = Call::None;
    if (m_port) {
        m_port->disconnect(this);
        // Deleted later because this runs inside the port's own errorOccurred signal.
        m_port->deleteLater();
        m_port = nullptr;
    }
    m_buffer.clear();
    // Sent last, so that receivers already find the line closed and without a call.
    if (inCall) {
        emit callState(CallState::Disconnected, DisconnectReason::Other);
        emit callState(CallState::Idle, DisconnectReason::Normal);
    }
}
