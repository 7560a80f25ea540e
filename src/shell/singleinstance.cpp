#include "shell/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

const QByteArray kWakeMessage = QByteArrayLiteral("show\n");

} // namespace

SingleInstance::SingleInstance(QString name, QString folder, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_folder(std::move(folder))
{
    if (m_folder.isEmpty()) {
        // Per user and private (XDG_RUNTIME_DIR, or a 0700 folder Qt makes in the temp folder).
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (m_folder.isEmpty())
            m_folder = QDir::tempPath();
    }
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const { return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"); }
QString SingleInstance::socketPath() const { return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket"); }

SingleInstance::Role SingleInstance::start()
{
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Never stale by age: a running instance may run for weeks. A lock whose process has died is
    // still recognised as stale and taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        acceptConnections();
        return Role::Primary;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        return Role::Unavailable;
    wakeRunningInstance();
    return Role::AlreadyRunning;
}

void SingleInstance::holdWakes() { m_holding = true; }

void SingleInstance::releaseWakes()
{
    m_holding = false;
    for (; m_heldWakes > 0; --m_heldWakes)
        emit wakeRequested();
}

void SingleInstance::deliverWake()
{
    if (m_holding)
        ++m_heldWakes;
    else
        emit wakeRequested();
}

void SingleInstance::acceptConnections()
{
    // We hold the lock, so a socket file still there was left by a process that died.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath()))
        return; // This instance still runs; a later start then ends without waking it.
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto readWake = [this, socket] {
                // One wake per connection, whatever else arrives.
                if (socket->property("woken").toBool() || !socket->canReadLine())
                    return;
                if (socket->readLine(64) == kWakeMessage) {
                    socket->setProperty("woken", true);
                    deliverWake();
                }
                socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, this, readWake);
            readWake();
        }
    });
}

bool SingleInstance::wakeRunningInstance()
{
    // The running instance may be between taking the lock and listening: retry for a moment.
    QDeadlineTimer deadline(3000);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(500)) {
            socket.write(kWakeMessage);
            const bool written = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return written;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}
