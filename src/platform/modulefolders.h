#pragma once

#include <QString>
#include <QStringList>

// Where the program in `exeDir` finds the modules it loads when first needed (sound, modem,
// spelling, print): the install tree's folder, then its own.
QStringList moduleFolders(const QString &exeDir);
