#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGHUP (a shut down or log off ends the session) into an orderly
// QCoreApplication::exit(0), so aboutToQuit handlers still run. The signal handler only writes one
// byte to a socket; the quit happens in the event loop. When the event loop has not taken the
// signal within GraceMs (a long step holds it), a watchdog thread ends the process.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    static constexpr int GraceMs = 900;

    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    static void handle(int signal);
    QSocketNotifier *m_notifier = nullptr;
};
