/*
 * Sends power-off, restart and log-off requests as asynchronous D-Bus calls. Power off and restart
 * go straight to logind on the system bus; log off asks the session bus for one session manager
 * after another and falls back to logind when none is found. Each action ends in send, which
 * reports through done later, from the event loop: an empty text for success, else the error.
 * Replies are tied to the object, so done is not called once it is destroyed.
 */
#include "platform/systemactions.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <array>

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

// polkit may ask for a password before logind answers: leave the user time to type it.
constexpr int ReplyTimeoutMs = 5 * 60 * 1000;

struct SessionManager
{
    const char *service;
    const char *path;
    const char *interface;
    const char *method;
    QVariantList arguments;
};

// Without a confirmation dialog of their own: the countdown was the confirmation.
const std::array<SessionManager, 3> &sessionManagers()
{
    // Asked for in this order. D-Bus matches argument types as well as values, so uint(1) must not
    // become a plain int.
    static const std::array<SessionManager, 3> managers = {{
        {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", "Logout",
         {QVariant::fromValue(uint(1))}},
        {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", {}},
        {"org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager", "Logout",
         {QVariant(false), QVariant(true)}},
    }};
    return managers;
}

QString errorText(const QDBusError &error)
{
    return error.message().isEmpty() ? error.name() : error.message();
}

QDBusMessage login1Call(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Login1Service, Login1Path, Login1Manager, method);
    message.setArguments(arguments);
    // Lets polkit ask the user for a password; without it an action that needs one is refused.
    message.setInteractiveAuthorizationAllowed(true);
    return message;
}

} // namespace

DBusSystemActions::DBusSystemActions(QDBusConnection systemBus, QDBusConnection sessionBus, QObject *parent)
    : QObject(parent), m_system(std::move(systemBus)), m_session(std::move(sessionBus))
{
}

DBusSystemActions::DBusSystemActions(Bus systemBus, Bus sessionBus, QObject *parent)
    : QObject(parent), m_connectSystem(std::move(systemBus)), m_connectSession(std::move(sessionBus))
{
}

const QDBusConnection &DBusSystemActions::system()
{
    // Connects at the first use and keeps the result; the constructor that takes connections fills
    // m_system, so m_connectSystem is not called then.
    if (!m_system)
        m_system = m_connectSystem();
    return *m_system;
}

const QDBusConnection &DBusSystemActions::session()
{
    if (!m_session)
        m_session = m_connectSession();
    return *m_session;
}

void DBusSystemActions::powerOff(Done done)
{
    send(system(), login1Call(QStringLiteral("PowerOff"), {true}), std::move(done));
}

void DBusSystemActions::reboot(Done done)
{
    send(system(), login1Call(QStringLiteral("Reboot"), {true}), std::move(done));
}

void DBusSystemActions::logOff(Done done) { logOffThrough(0, std::move(done)); }

void DBusSystemActions::send(const QDBusConnection &bus, const QDBusMessage &message, Done done)
{
    if (!bus.isConnected()) {
        const QDBusError error = bus.lastError();
        const QString text = error.isValid() ? errorText(error) : QDBusError::errorString(QDBusError::Disconnected);
        // Even this early failure is reported after send has returned, so a caller can rely on the
        // same order in both cases.
        QTimer::singleShot(0, this, [text, done = std::move(done)] {
            if (done)
                done(text);
        });
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, ReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // Deleted later because this runs inside the watcher's own signal, and its error is still
        // read below.
        watcher->deleteLater();
        if (done)
            done(watcher->isError() ? errorText(watcher->error()) : QString());
    });
}

void DBusSystemActions::logOffThrough(int index, Done done)
{
    const auto &managers = sessionManagers();
    // Past the last entry, at index 3, or without a session bus, logind has to end the session.
    if (index >= int(managers.size()) || !session().isConnected()) {
        terminateSession(std::move(done));
        return;
    }
    const SessionManager &manager = managers[size_t(index)];
    // NameHasOwner only asks whether the service runs; a direct call could make the bus start one
    // that does not.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask.setArguments({QString::fromLatin1(manager.service)});
    auto *watcher = new QDBusPendingCallWatcher(session().asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, index, done = std::move(done)]() mutable {
        watcher->deleteLater();
        const QDBusPendingReply<bool> present = *watcher;
        // A failed question counts as an absent manager: with no owner at index 0, index 1 is
        // asked next.
        if (present.isError() || !present.value()) {
            logOffThrough(index + 1, std::move(done));
            return;
        }
        const SessionManager &found = sessionManagers()[size_t(index)];
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(found.service), QString::fromLatin1(found.path),
                                                           QString::fromLatin1(found.interface), QString::fromLatin1(found.method));
        call.setArguments(found.arguments);
        // Once a manager is found its answer is final: an error goes to done, and no other is
        // tried.
        send(session(), call, std::move(done));
    });
}

void DBusSystemActions::terminateSession(Done done)
{
    // logind resolves "auto" to the caller's session, so no session id has to be looked up.
    QDBusMessage message = QDBusMessage::createMethodCall(Login1Service, Login1Path + QStringLiteral("/session/auto"),
                                                          QStringLiteral("org.freedesktop.login1.Session"),
                                                          QStringLiteral("Terminate"));
    message.setInteractiveAuthorizationAllowed(true);
    send(system(), message, std::move(done));
}
