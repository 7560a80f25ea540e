#include "../support/skipunlessci.h"
#include "platform/systemactions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A private message bus for one test, ended with it.
class PrivateBus
{
public:
    // The name is the prefix of the Qt connection names, which are shared by the whole process.
    // Two buses alive together need different names, or the second would be given the first one's
    // connections.
    explicit PrivateBus(const QString &name) : m_name(name) {}
    ~PrivateBus()
    {
        // Qt keeps a named connection until it is told to drop it. The next test uses the same
        // names, and without this it would get a connection to a daemon that has ended.
        QDBusConnection::disconnectFromBus(m_name + QStringLiteral("-client"));
        QDBusConnection::disconnectFromBus(m_name + QStringLiteral("-service"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            // kill() only asks for the end; waiting keeps QProcess from being destroyed while its
            // process still runs.
            m_daemon.waitForFinished();
        }
    }

    bool start(const QString &program)
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // No service folders: nothing of the machine's can be started on this bus.
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        // Closed before the daemon starts, so that the whole configuration is on disk when it is
        // read.
        file.close();
        // With --nofork the daemon stays this object's child, which lets the destructor end it.
        // The address is printed because the configuration names only a folder for the socket.
        m_daemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(5000))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        // These first calls make the two named connections; later calls of client() and service()
        // return the same ones.
        return !m_address.isEmpty() && client().isConnected() && service().isConnected();
    }

    // The program's side of the bus.
    QDBusConnection client() const { return QDBusConnection::connectToBus(m_address, m_name + QStringLiteral("-client")); }
    // The stand-ins' side.
    QDBusConnection service() const { return QDBusConnection::connectToBus(m_address, m_name + QStringLiteral("-service")); }

private:
    QString m_name;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// Answers every call at its path and keeps what was called: "interface.member(signature: arguments)",
// with " interactive" when the caller allows polkit to ask.
class StandIn final : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    // Returning true tells Qt that the message is dealt with, so Qt sends no error reply of its
    // own.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QStringList arguments;
        for (const QVariant &a : message.arguments())
            arguments << a.toString();
        // A call of PowerOff with the argument true becomes
        // "org.freedesktop.login1.Manager.PowerOff(b: true)"; a call without arguments ends in "(:
        // )". The call is noted before the reply is sent, so a caller that has its answer also
        // finds the call in the list.
        calls << message.interface() + QLatin1Char('.') + message.member() + QLatin1Char('(') + message.signature()
                     + QStringLiteral(": ") + arguments.join(QLatin1Char(',')) + QLatin1Char(')')
                     + (message.isInteractiveAuthorizationAllowed() ? QStringLiteral(" interactive") : QString());
        connection.send(refusal.isEmpty() ? message.createReply()
                                          : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), refusal));
        return true;
    }

    QStringList calls;
    // When empty, calls succeed; otherwise this text goes back as the message of an access-denied
    // error.
    QString refusal;
};

// The outcome of one action. The callback from done() holds a pointer to this object, so the
// Answer has to stay alive until the callback has run. An empty error after arrival means success.
struct Answer
{
    bool arrived = false;
    QString error;
    SystemActions::Done done()
    {
        return [this](const QString &e) {
            arrived = true;
            error = e;
        };
    }
};

} // namespace

class TestSystemActions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            SKIP_UNLESS_CI("dbus-daemon is not installed");
        m_system = std::make_unique<PrivateBus>(QStringLiteral("system"));
        m_session = std::make_unique<PrivateBus>(QStringLiteral("session"));
        QVERIFY(m_system->start(daemon));
        QVERIFY(m_session->start(daemon));
        QDBusConnection system = m_system->service();
        QVERIFY(system.registerService(QStringLiteral("org.freedesktop.login1")));
        QVERIFY(system.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &m_login1));
        QVERIFY(system.registerVirtualObject(QStringLiteral("/org/freedesktop/login1/session/auto"), &m_loginSession));
    }

    void cleanup()
    {
        // The buses go before the lists are emptied, so no late call can end up in the next test's
        // list.
        m_session.reset();
        m_system.reset();
        m_login1.calls.clear();
        m_login1.refusal.clear();
        m_loginSession.calls.clear();
    }

    void logindPowersOffAndRestarts_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("call");
        // Two separate things are expected here: the argument "true" of the method, and the flag
        // on the message itself that shows as " interactive".
        QTest::newRow("shut down") << false << "org.freedesktop.login1.Manager.PowerOff(b: true) interactive";
        QTest::newRow("restart") << true << "org.freedesktop.login1.Manager.Reboot(b: true) interactive";
    }

    void logindPowersOffAndRestarts()
    {
        QFETCH(bool, restart);
        QFETCH(QString, call);
        DBusSystemActions actions(m_system->client(), m_session->client());
        Answer answer;
        restart ? actions.reboot(answer.done()) : actions.powerOff(answer.done());
        QTRY_VERIFY(answer.arrived);
        QCOMPARE(answer.error, QString());
        QCOMPARE(m_login1.calls, QStringList{call});
    }

    void aRefusalComesBackAsTheError()
    {
        m_login1.refusal = QStringLiteral("Interactive authentication required.");
        DBusSystemActions actions(m_system->client(), m_session->client());
        Answer answer;
        actions.powerOff(answer.done());
        QTRY_VERIFY(answer.arrived);
        // The text of the error reply is expected unchanged, without the D-Bus error name.
        QCOMPARE(answer.error, QStringLiteral("Interactive authentication required."));
    }

    void logOffGoesToTheSessionManager_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("call");
        QTest::newRow("GNOME") << "org.gnome.SessionManager" << "/org/gnome/SessionManager"
                               << "org.gnome.SessionManager.Logout(u: 1)";
        QTest::newRow("KDE") << "org.kde.Shutdown" << "/Shutdown" << "org.kde.Shutdown.logout(: )";
        // For Xfce the interface is spelled differently from the service:
        // "org.xfce.Session.Manager" against "org.xfce.SessionManager".
        QTest::newRow("Xfce") << "org.xfce.SessionManager" << "/org/xfce/SessionManager"
                              << "org.xfce.Session.Manager.Logout(bb: false,true)";
    }

    void logOffGoesToTheSessionManager()
    {
        QFETCH(QString, service);
        QFETCH(QString, path);
        QFETCH(QString, call);
        StandIn manager;
        QDBusConnection session = m_session->service();
        // init has made a new bus for this row, so this is the one session manager that can be
        // found on it.
        QVERIFY(session.registerService(service));
        QVERIFY(session.registerVirtualObject(path, &manager));
        DBusSystemActions actions(m_system->client(), m_session->client());
        Answer answer;
        actions.logOff(answer.done());
        QTRY_VERIFY(answer.arrived);
        QCOMPARE(answer.error, QString());
        QCOMPARE(manager.calls, QStringList{call});
        // Once a session manager has taken the log-off, the logind session must be left alone.
        QVERIFY(m_loginSession.calls.isEmpty());
        session.unregisterObject(path);
    }

    void logOffWithoutSessionManagerEndsTheLogindSession()
    {
        // No session manager is registered here, so the log-off has to fall back to Terminate on
        // the logind session object.
        DBusSystemActions actions(m_system->client(), m_session->client());
        Answer answer;
        actions.logOff(answer.done());
        QTRY_VERIFY(answer.arrived);
        QCOMPARE(answer.error, QString());
        QCOMPARE(m_loginSession.calls, QStringList{"org.freedesktop.login1.Session.Terminate(: ) interactive"});
        QVERIFY(m_login1.calls.isEmpty());
    }

    void busesConnectWhenFirstNeeded()
    {
        int systemConnects = 0, sessionConnects = 0;
        // Takes functions in place of ready connections; each counts its call and then returns the
        // connection, so the counts show when a bus is asked for.
        DBusSystemActions actions(
            [&] { return ++systemConnects, m_system->client(); }, [&] { return ++sessionConnects, m_session->client(); });
        QCOMPARE(systemConnects + sessionConnects, 0);
        for (int i = 0; i < 2; ++i) {
            Answer answer;
            actions.powerOff(answer.done());
            QTRY_VERIFY(answer.arrived);
            QCOMPARE(answer.error, QString());
        }
        // Two power-offs, one connect: the connection is kept after the first use, and the session
        // bus is not needed for it.
        QCOMPARE(systemConnects, 1);
        QCOMPARE(sessionConnects, 0);
        Answer answer;
        actions.logOff(answer.done());
        QTRY_VERIFY(answer.arrived);
        QCOMPARE(sessionConnects, 1);
        // With no session manager this log-off ends at logind, yet the system bus is not connected
        // a second time.
        QCOMPARE(systemConnects, 1);
    }

    void noSystemBusIsAnError()
    {
        // A connection object with an unknown name is not connected. The failure still has to
        // arrive through the callback, or a caller would wait forever.
        DBusSystemActions actions(QDBusConnection(QStringLiteral("never-connected")), m_session->client());
        Answer answer;
        actions.reboot(answer.done());
        QTRY_VERIFY(answer.arrived);
        QVERIFY(!answer.error.isEmpty());
    }

private:
    std::unique_ptr<PrivateBus> m_system;
    std::unique_ptr<PrivateBus> m_session;
    StandIn m_login1;
    StandIn m_loginSession;
};

QTEST_GUILESS_MAIN(TestSystemActions)
#include "tst_systemactions.moc"
