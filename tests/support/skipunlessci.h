#pragma once

#include <QTest>

// For a test that needs a tool or a display the machine may lack: a developer's machine skips
// it, but under CI (CI=true), where scripts/packages.txt installs everything, it fails, so a
// lost install step cannot pass unseen.
#define SKIP_UNLESS_CI(reason)                                                                                         \
    do {                                                                                                               \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                       \
            QFAIL(reason);                                                                                             \
        QSKIP(reason);                                                                                                 \
    } while (false)
