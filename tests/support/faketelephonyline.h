/*
 * Simulates a phone line without hardware: tests preset the results of open() and drop() and send
 * call states through report().
 */
#pragma once

#include "platform/telephonyline.h"

#include <QStringList>

// A line that records what it is asked and reports the call states a test gives it.
class FakeTelephonyLine final : public TelephonyLine
{
public:
    QList<Device> lines;
    bool openSucceeds = true;
    bool dropSucceeds = true;
    bool opened = false;
    QString openedId;
    QStringList dialled;
    int drops = 0;

    QList<Device> devices() override { return lines; }
    bool open(const QString &id) override
    {
        openedId = id;
        // A failed open also leaves a previously open line closed.
        opened = openSucceeds;
        return opened;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    bool dial(const QString &dialString) override
    {
        if (!opened)
            return false;
        dialled.append(dialString);
        // Emitted before dial() returns, so directly connected receivers run inside the call.
        emit callState(CallState::Dialing, DisconnectReason::Normal);
        return true;
    }
    bool drop() override
    {
        ++drops;
        // Emits nothing and leaves the line open; a test reports the disconnect itself.
        return dropSucceeds;
    }
    void report(CallState state, DisconnectReason reason = DisconnectReason::Normal) { emit callState(state, reason); }
};
