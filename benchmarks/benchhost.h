#pragma once

#include "data/database.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <QTemporaryDir>

// The program's shared services over a fresh user folder and settings file, the database still
// to be opened (AMBRELL_BIN_DIR: where the modules are).
struct BenchHost
{
    QTemporaryDir dir;
    SystemClock clock;
    DesktopShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Options options;
    Database db;
    AppContext context{AppPaths(QStringLiteral(AMBRELL_BIN_DIR), dir.filePath(QStringLiteral("user"))), clock, shell,
                       settings};

    // The database at `path` opened as the program's.
    bool open(const QString &path)
    {
        if (!db.open(path, false).ok())
            return false;
        context.setDatabase(&db);
        context.setOptions(&options);
        return true;
    }
};
