/*
 * Fixes the module name, so callers pass only the function's name.
 */
#include "platform/spellingmodule.h"

#include "platform/loadedmodule.h"

QFunctionPointer spellingModuleFunction(const char *name)
{
    return moduleFunction(QStringLiteral("ambrell-spelling"), name);
}
