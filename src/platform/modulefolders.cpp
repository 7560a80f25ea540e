#include "platform/modulefolders.h"

#include <QDir>

QStringList moduleFolders(const QString &exeDir)
{
    // AMBRELL_MODULE_RELATIVE is the install tree's module folder relative to its program folder.
    return {QDir::cleanPath(exeDir + QLatin1Char('/') + QStringLiteral(AMBRELL_MODULE_RELATIVE)), QDir::cleanPath(exeDir)};
}
