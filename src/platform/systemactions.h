#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Shuts the computer down, restarts it or ends the user's session. Each call returns at once;
// `done` later receives an empty text when the request was accepted, else the reason it failed.
class SystemActions
{
public:
    using Done = std::function<void(const QString &error)>;

    virtual ~SystemActions() = default;
    virtual void powerOff(Done done) = 0;
    virtual void reboot(Done done) = 0;
    virtual void logOff(Done done) = 0;
};

// The desktop's way over D-Bus: systemd-logind powers off and restarts (polkit may ask the user
// to authenticate); a session manager found on the session bus logs off, so the desktop can end
// its programs in order, else logind ends the session.
class DBusSystemActions final : public QObject, public SystemActions
{
    Q_OBJECT
public:
    using Bus = std::function<QDBusConnection()>;
    DBusSystemActions(QDBusConnection systemBus, QDBusConnection sessionBus, QObject *parent = nullptr);
    // The buses are connected when an action first needs them, not at the start.
    DBusSystemActions(Bus systemBus, Bus sessionBus, QObject *parent = nullptr);

    void powerOff(Done done) override;
    void reboot(Done done) override;
    void logOff(Done done) override;

private:
    void send(const QDBusConnection &bus, const QDBusMessage &message, Done done);
    // Asks the session bus for the session managers in turn, from `index` on.
    void logOffThrough(int index, Done done);
    void terminateSession(Done done);

    const QDBusConnection &system();
    const QDBusConnection &session();

    Bus m_connectSystem;
    Bus m_connectSession;
    std::optional<QDBusConnection> m_system;
    std::optional<QDBusConnection> m_session;
};
