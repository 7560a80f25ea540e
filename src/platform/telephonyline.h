#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// A telephone line the phone dialer dials on. One call at a time; its progress arrives as
// signals on the GUI thread.
class TelephonyLine : public QObject
{
    Q_OBJECT
public:
    struct Device
    {
        QString name; // shown to the user and stored as the chosen line
        QString id;   // what open() takes
        friend bool operator==(const Device &, const Device &) = default;
    };
    enum class CallState { Dialing, Busy, Connected, Disconnected, Idle };
    enum class DisconnectReason { Normal, Busy, Other };

    using QObject::QObject;

    // The lines that can dial now (a modem line asks each device).
    virtual QList<Device> devices() = 0;
    // The lines there are, named as devices() names them, without asking any device (nothing is
    // written to one); may list lines that cannot dial.
    virtual QList<Device> listedDevices() { return devices(); }
    // Opens the line of `id`, or the default line for an empty id; closes one open before.
    // False when no line could be opened.
    virtual bool open(const QString &id) = 0;
    // Closes the line, dropping a call in progress.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Starts a call; false when the line refused it (no line, a call in progress).
    virtual bool dial(const QString &dialString) = 0;
    // Ends the call; true when nothing is left to end as well.
    virtual bool drop() = 0;

signals:
    // `reason` only means something for Disconnected.
    void callState(TelephonyLine::CallState state, TelephonyLine::DisconnectReason reason);
    // The line refused a dial it had accepted.
    void replyError();
};

// The AT modem line. The module that holds it ("ambrell-modem") is looked for in `moduleFolders`,
// in order. Without it the line lists no devices and opens none.
std::unique_ptr<TelephonyLine> createModemLine(const QStringList &moduleFolders);
