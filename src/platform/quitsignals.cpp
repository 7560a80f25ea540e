#include "platform/quitsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
int g_sockets[2] = {-1, -1};
// The watchdog's wake-up: a byte per signal, or the end of the pipe when the object goes.
int g_watch[2] = {-1, -1};
std::atomic<bool> g_quitStarted{false};
// Held by pointer: exit() while the bridge lives (Qt calls it when the display connection is lost)
// would destroy a joinable std::thread object, and that terminates the process.
std::thread *g_watchdog = nullptr;

// The file a held process leaves behind; made on the GUI thread, read by the watchdog.
struct PublishedFile
{
    std::string path;
    std::string tempPath;
    std::string bytes;
};
std::mutex g_publishedLock;
PublishedFile g_published;

void writePublished()
{
    std::lock_guard<std::mutex> lock(g_publishedLock);
    if (!g_published.bytes.empty())
        writeOwnerOnlyFile(g_published.path.c_str(), g_published.tempPath.c_str(), g_published.bytes.data(),
                           g_published.bytes.size());
}

void stopWatchdog()
{
    if (g_watch[1] >= 0) {
        ::close(g_watch[1]); // the watchdog reads the end and returns
        g_watch[1] = -1;
    }
    if (g_watchdog) {
        if (g_watchdog->joinable())
            g_watchdog->join();
        delete g_watchdog;
        g_watchdog = nullptr;
    }
}

// exit() while the bridge lives: the program is ended from inside the run (Qt does it when the
// display connection is lost), so no before-quit step can run. Widgets are no longer safe to
// read while exit() destroys what static storage holds, so the copy last published is written
// the way the watchdog writes it for a held loop.
void endedWhileRunning()
{
    // The process is ending already; a quit signal now would write to the watchdog's closed pipe.
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    stopWatchdog();
    writePublished();
}

// The event loop takes a signal at once unless a long step (a huge value laid out, a slow
// read) holds it; a session that ends must not wait for that. Past the grace the process ends
// as the signal's default would: every write is one transaction, and a reminder on screen stays
// listed until it is answered, so nothing is lost that a crash would not keep.
void watch()
{
    char byte = 0;
    while (::read(g_watch[0], &byte, 1) == 1) {
        pollfd stop{g_watch[0], POLLIN, 0};
        if (::poll(&stop, 1, QuitSignals::GraceMs) == 0 && !g_quitStarted.load()) {
            writePublished();
            ::_exit(128 + SIGTERM);
        }
    }
}
} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        g_quitStarted.store(true);
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_sockets[1], &byte, 1);
        if (m_beforeQuit)
            m_beforeQuit();
        // exit(), not quit(): quit() asks the windows first, and the main window refuses to close.
        QCoreApplication::exit(0);
    });
    if (::pipe(g_watch) == 0)
        g_watchdog = new std::thread(watch);
    static const bool atExit = std::atexit(endedWhileRunning) == 0;
    Q_UNUSED(atExit);
    struct sigaction action = {};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    stopWatchdog();
    for (int *fds : {g_sockets, g_watch}) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0)
                ::close(fds[i]);
            fds[i] = -1;
        }
    }
    g_quitStarted.store(false);
    publishRecovery({}, {});
}

void QuitSignals::publishRecovery(const QString &path, const QByteArray &bytes)
{
    PublishedFile file;
    if (!bytes.isEmpty() && !path.isEmpty()) {
        file.path = path.toLocal8Bit().toStdString();
        file.tempPath = file.path + ".part";
        file.bytes.assign(bytes.constData(), size_t(bytes.size()));
    }
    std::lock_guard<std::mutex> lock(g_publishedLock);
    std::swap(g_published, file);
}

bool writeOwnerOnlyFile(const char *path, const char *tempPath, const char *data, size_t size)
{
    ::unlink(tempPath);
    const int fd = ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    size_t written = 0;
    while (ok && written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tempPath, path) == 0;
    if (!ok)
        ::unlink(tempPath);
    return ok;
}

void QuitSignals::handle(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_sockets[0], &byte, 1);
    if (g_watch[1] >= 0) {
        [[maybe_unused]] const ssize_t w = ::write(g_watch[1], &byte, 1);
    }
}
