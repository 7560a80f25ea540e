#pragma once

// An Xvfb server of a test's own. Tests that need one skip where none can be started (no Xvfb
// installed); every wait is bounded. Link X11::xcb for the reachability probe.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

class PrivateXServer
{
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;
    ~PrivateXServer() { stop(); }

    // Starts Xvfb on a free display number it picks itself. A server that quits at once (it lost
    // a race for the number with another test run) is replaced. False when none could start.
    bool start()
    {
        stop();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (tryStart(xvfb))
                return true;
            stop();
        }
        return false;
    }

    // Ends the server; its clients lose their connection.
    void stop()
    {
        m_display.clear();
        if (!m_server)
            return;
        m_server->terminate();
        if (!m_server->waitForFinished(3000))
            m_server->kill();
        m_server->waitForFinished(1000);
        m_server.reset();
    }

    // ":N" while the server runs, empty otherwise.
    const QString &display() const { return m_display; }

private:
    // No reset when the last client leaves: the probe would otherwise leave the server restarting
    // just as the client under test connects.
    bool tryStart(const QString &xvfb)
    {
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        m_server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("320x240x24"), QStringLiteral("-noreset")});
        if (!m_server->waitForStarted(5000))
            return false;
        QByteArray out;
        for (int i = 0; i < 50 && !out.contains('\n'); ++i) {
            if (m_server->state() != QProcess::Running)
                return false;
            m_server->waitForReadyRead(100);
            out += m_server->readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok || m_server->waitForFinished(200))
            return false;
        const QString display = QStringLiteral(":%1").arg(number);
        xcb_connection_t *probe = xcb_connect(display.toLatin1().constData(), nullptr);
        const bool reachable = probe && !xcb_connection_has_error(probe);
        if (probe)
            xcb_disconnect(probe);
        if (!reachable || m_server->state() != QProcess::Running)
            return false;
        m_display = display;
        return true;
    }

    std::unique_ptr<QProcess> m_server;
    QString m_display;
};
