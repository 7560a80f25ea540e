#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

// A modem on the master side of a pseudo-terminal: the line under test opens slavePath(). The
// modem keeps every byte it receives and answers each command line (ended by CR) with the
// reply of the first scripted prefix it starts with; it runs on a thread of its own, since the
// line waits for answers while it opens.
class FakeModem
{
public:
    FakeModem()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_path = QString::fromLocal8Bit(name);
        // Raw from the start, so that nothing is echoed or translated before the line opens it
        // (and after it closes, when the port restores what it found).
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        answer("AT", "\r\nOK\r\n");
        m_thread = std::thread([this] { run(); });
    }
    ~FakeModem()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    FakeModem(const FakeModem &) = delete;
    FakeModem &operator=(const FakeModem &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString slavePath() const { return m_path; }

    // Later prefixes take precedence over earlier ones; an empty reply answers nothing.
    void answer(const QByteArray &prefix, const QByteArray &reply)
    {
        QMutexLocker lock(&m_mutex);
        m_script.prepend({prefix, reply});
    }
    // Sends a result line as the modem would (e.g. "BUSY").
    void say(const QByteArray &line) { write("\r\n" + line + "\r\n"); }
    QByteArray received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }
    int count(const QByteArray &bytes) const { return int(received().count(bytes)); }
    void clearReceived()
    {
        QMutexLocker lock(&m_mutex);
        m_received.clear();
    }

private:
    void write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                ::usleep(1000);
        }
    }
    void run()
    {
        QByteArray line;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) {
                if (p.revents & (POLLHUP | POLLERR))
                    ::usleep(5000); // no one holds the slave open
                continue;
            }
            char buffer[512];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                ::usleep(5000);
                continue;
            }
            QByteArray reply;
            {
                QMutexLocker lock(&m_mutex);
                m_received.append(buffer, n);
                for (ssize_t i = 0; i < n; ++i) {
                    if (buffer[i] != '\r') {
                        line += buffer[i];
                        continue;
                    }
                    for (const auto &[prefix, answer] : std::as_const(m_script)) {
                        if (line.startsWith(prefix)) {
                            reply += answer;
                            break;
                        }
                    }
                    line.clear();
                }
            }
            if (!reply.isEmpty())
                write(reply);
        }
    }

    int m_master = -1;
    int m_slave = -1; // kept open so that the master never sees a hang-up between openings
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QList<std::pair<QByteArray, QByteArray>> m_script;
    QByteArray m_received;
};
