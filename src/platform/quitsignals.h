#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGHUP (a shut down or log off ends the session) into an orderly
// QCoreApplication::exit(0), so aboutToQuit handlers still run. The signal handler only writes one
// byte to a socket; the quit happens in the event loop. When the event loop has not taken the
// signal within GraceMs (a long step holds it), a watchdog thread ends the process.
//
// Unsaved work survives either way: the event loop runs the before-quit step (which writes what
// it must) before it exits; a held loop cannot, so the watchdog first writes the file last
// published with publishRecovery, using plain system calls only. The same copy is written when the
// process is ended by exit() while the object lives (Qt ends it so when the display goes away).
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    static constexpr int GraceMs = 900;

    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // Runs on the GUI thread when a signal is taken, before the event loop exits.
    void setBeforeQuit(std::function<void()> step) { m_beforeQuit = std::move(step); }

    // The file the watchdog writes (owner-only) before it ends a held process; empty bytes: none.
    // Replaces what was published before. Safe to call from the GUI thread at any time.
    static void publishRecovery(const QString &path, const QByteArray &bytes);

private:
    static void handle(int signal);
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_beforeQuit;
};

// Writes `bytes` to `path` readable by the owner only: a temporary file beside it (mode 0600),
// synced, then renamed over the path. False when any step failed (the temporary file is removed).
// Uses only async-signal-safe system calls on caller-made strings, so a watchdog may call it while
// the rest of the process is stuck.
bool writeOwnerOnlyFile(const char *path, const char *tempPath, const char *data, size_t size);
