#pragma once

#include "platform/systemactions.h"

#include <QStringList>

// Records the actions asked for and answers at once: with `error` (empty: success).
class FakeSystemActions final : public SystemActions
{
public:
    void powerOff(Done done) override { answer(QStringLiteral("powerOff"), done); }
    void reboot(Done done) override { answer(QStringLiteral("reboot"), done); }
    void logOff(Done done) override { answer(QStringLiteral("logOff"), done); }

    QStringList calls;
    QString error;

private:
    void answer(const QString &call, const Done &done)
    {
        calls.append(call);
        if (done)
            done(error);
    }
};
