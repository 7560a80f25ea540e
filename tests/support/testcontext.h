#pragma once

#include "fakeshell.h"
#include "testpaths.h"

#include "shell/appcontext.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QTemporaryDir>

// The shared services of a run over a fresh user folder and settings file.
struct TestContext
{
    explicit TestContext(Clock &clock) : context(paths.paths, clock, shell, settings) {}

    TestPaths paths;
    QTemporaryDir dir;
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    AppContext context;
};
