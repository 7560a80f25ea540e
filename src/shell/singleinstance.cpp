#include "shell/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kWakeMessage = QByteArrayLiteral("show\n");

// A real folder (a link does not count) of `uid` that no one else may enter.
bool isPrivateFolder(const QString &path, uint uid)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

} // namespace

SingleInstance::SingleInstance(QString name, QString folder, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name) + QLatin1Char('-') + QString::number(::getuid()))
    , m_folder(std::move(folder))
    , m_ownFolder(m_folder.isEmpty())
{
    if (m_ownFolder)
        m_folder = privateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), ::getuid());
}

QString SingleInstance::privateFolder(const QString &runtimeDir, const QString &tempDir, uint uid)
{
    if (!runtimeDir.isEmpty() && QDir::isAbsolutePath(runtimeDir) && isPrivateFolder(runtimeDir, uid))
        return QDir::cleanPath(runtimeDir);
    const QString fallback = QDir::cleanPath(tempDir + QStringLiteral("/ambrell-") + QString::number(uid));
    // Made here, or found: either way it must be ours and closed before anything goes in. A
    // folder of ours that was left open is closed; one of another user, or a link, is refused.
    const QByteArray encoded = QFile::encodeName(fallback);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    if (::lstat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) != 0)
        ::chmod(encoded.constData(), 0700);
    return isPrivateFolder(fallback, uid) ? fallback : QString();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const { return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".lock"); }
QString SingleInstance::socketPath() const { return m_folder + QLatin1Char('/') + m_name + QStringLiteral(".socket"); }

bool SingleInstance::holdsLock() const { return m_lock && m_lock->isLocked(); }

SingleInstance::Role SingleInstance::start()
{
    if (m_folder.isEmpty())
        return Role::Unavailable;
    if (!m_ownFolder)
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
