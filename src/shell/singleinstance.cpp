#include "shell/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The socket's address; false when the path does not fit one.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray encoded = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// The peer runs as this user. The folder already keeps others out; this holds where it does not.
bool peerIsUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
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
    if (m_listener < 0)
        return;
    delete m_accepting;
    ::close(m_listener);
    ::unlink(QFile::encodeName(socketPath()).constData());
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
    sockaddr_un address;
    if (!socketAddress(socketPath(), &address))
        return; // This instance still runs; a later start then ends without waking it.
    // We hold the lock, so a socket file still there was left by a process that died.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return;
    }
    m_listener = fd;
    m_accepting = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
}

void SingleInstance::acceptPending()
{
    while (true) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        if (!peerIsUser(client)) {
            ::close(client);
            continue;
        }
        // One wake per connection, whatever else arrives; the line may come in pieces.
        auto *reading = new QSocketNotifier(client, QSocketNotifier::Read, this);
        auto line = std::make_shared<QByteArray>();
        connect(reading, &QSocketNotifier::activated, this, [this, reading, client, line] {
            char buffer[64];
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (got > 0)
                line->append(buffer, got);
            const qsizetype end = line->indexOf('\n');
            if (got > 0 && end < 0 && line->size() < 64)
                return;
            if (end >= 0 && line->left(end + 1) == kWakeMessage)
                deliverWake();
            reading->setEnabled(false);
            reading->deleteLater();
            ::close(client);
        });
    }
}

bool SingleInstance::wakeRunningInstance()
{
    sockaddr_un address;
    if (!socketAddress(socketPath(), &address))
        return false;
    // The running instance may be between taking the lock and listening: retry for a moment.
    QDeadlineTimer deadline(3000);
    while (true) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            const timeval limit{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            const bool written = ::write(fd, kWakeMessage.constData(), size_t(kWakeMessage.size())) == kWakeMessage.size();
            ::close(fd);
            return written;
        }
        ::close(fd);
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}
