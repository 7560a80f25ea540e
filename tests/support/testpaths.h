#pragma once

#include "platform/apppaths.h"

#include <QTemporaryDir>

// A fresh user folder per test over the built resources.
struct TestPaths
{
    QTemporaryDir userDir;
    AppPaths paths{QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), userDir.path()};
};
