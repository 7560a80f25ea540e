#pragma once

#include "platform/shell.h"

#include <QList>

// Records what would have been opened or started; answers with `succeed`.
class FakeShell final : public Shell
{
public:
    bool openUrl(const QUrl &url) override { urls.append(url); return succeed; }
    bool startProgram(const QString &program, const QStringList &arguments = {}) override
    {
        programs.append(program);
        programArguments.append(arguments);
        return succeed;
    }

    bool succeed = true;
    QList<QUrl> urls;
    QStringList programs;
    QList<QStringList> programArguments;
};
