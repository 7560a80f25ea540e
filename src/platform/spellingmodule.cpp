#include "platform/spellingmodule.h"

#include "platform/modulefolders.h"

#include <QCoreApplication>
#include <QLibrary>

QFunctionPointer spellingModuleFunction(const char *name)
{
    // Never unloaded: the engines' code lives in it. GUI thread only, as its callers.
    static QLibrary *const module = [] {
        for (const QString &folder : moduleFolders(QCoreApplication::applicationDirPath())) {
            auto *library = new QLibrary(folder + QStringLiteral("/ambrell-spelling"));
            if (library->load())
                return library;
            delete library;
        }
        return static_cast<QLibrary *>(nullptr);
    }();
    return module ? module->resolve(name) : nullptr;
}
