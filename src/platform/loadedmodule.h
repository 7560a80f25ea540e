#pragma once

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A function of one of the program's modules (e.g. "ambrell-keyring"), loaded from the program's
// module folders at the first call for that module; null when the module is missing or lacks it.
// Modules stay loaded for the rest of the run. GUI thread only.
QFunctionPointer moduleFunction(const QString &module, const char *name);

// The function `name` of the module in the first of the folders that holds both; null when none
// does. Inline, as the loaders that pass their own folders live in several libraries.
inline QFunctionPointer moduleFunctionIn(const QStringList &folders, const QString &module, const char *name)
{
    for (const QString &folder : folders) {
        // Never unloaded: the code it hands out lives in it.
        QLibrary library(folder + QLatin1Char('/') + module);
        if (!library.load())
            continue;
        if (const QFunctionPointer function = library.resolve(name))
            return function;
    }
    return nullptr;
}
