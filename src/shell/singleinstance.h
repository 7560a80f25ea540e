#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// One running Ambrell per user. The first start holds a lock file and listens on a local socket;
// a later start finds the lock held, asks the running instance to show its main window and ends.
// The lock closes the race of two starts at the same moment, and a lock left by a process that
// died is taken over. Lock and socket are named with the user's id and live in a folder only the
// user can enter, so another user's instance can neither hold them nor be waited on; the socket
// accepts only the user's own processes. The socket is a plain Unix one: a network library
// loaded at every start for one local message would cost more than the rest of this class.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Primary,        // this process is the running instance
        AlreadyRunning, // another instance runs; it has been asked to show itself
        Unavailable,    // the lock could not be used at all; run without the guarantee
    };

    // `folder` holds the lock and the socket; empty for the user's private folder (see
    // privateFolder). The user id is added to `name`.
    explicit SingleInstance(QString name = QStringLiteral("ambrell-std"), QString folder = {},
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Unavailable, at once, when no private folder can be had.
    Role start();
    // This process holds the lock: no other instance of the user runs.
    bool holdsLock() const;

    // Where lock and socket live: `runtimeDir` (XDG_RUNTIME_DIR) when it is a folder, not a link,
    // owned by `uid` and closed to others; else "ambrell-<uid>" in `tempDir`, made with mode 0700
    // and used only when it turns out a real folder of `uid` closed to others. Empty when neither
    // serves.
    static QString privateFolder(const QString &runtimeDir, const QString &tempDir, uint uid);

    // While held, wakes from later starts are accepted but kept back; releasing emits one
    // wakeRequested() per kept wake. Lets a wake that arrives during start-up (for instance while
    // a start-up message box runs its own event loop) reach the main window once it is ready.
    void holdWakes();
    void releaseWakes();

    QString lockPath() const;
    QString socketPath() const;

signals:
    // Another start asked this instance to show its main window.
    void wakeRequested();

private:
    void acceptConnections();
    void acceptPending();
    bool wakeRunningInstance();
    void deliverWake();

    QString m_name;
    QString m_folder;
    bool m_ownFolder; // chosen here rather than given
    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier *m_accepting = nullptr;
    bool m_holding = false;
    int m_heldWakes = 0;
};
