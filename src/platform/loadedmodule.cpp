/*
 * Loads a module at the first request from the first folder where that works, and resolves
 * functions in it by name.
 */
#include "platform/loadedmodule.h"

#include "platform/modulefolders.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibrary>

QFunctionPointer moduleFunction(const QString &module, const char *name)
{
    // A module that failed to load is not looked for again.
    static QHash<QString, QLibrary *> loaded;
    auto it = loaded.find(module);
    if (it == loaded.end()) {
        QLibrary *found = nullptr;
        for (const QString &folder : moduleFolders(QCoreApplication::applicationDirPath())) {
            auto *library = new QLibrary(folder + QLatin1Char('/') + module);
            if (library->load()) {
                found = library;
                break;
            }
            delete library;
        }
        it = loaded.insert(module, found);
    }
    // A module that loaded but lacks the function gives null as well; unlike moduleFunctionIn(),
    // no further folder is tried for it.
    return *it ? (*it)->resolve(name) : nullptr;
}
