#pragma once

#include <QString>
#include <QtGlobal>

// A function of one of the program's modules (e.g. "ambrell-keyring"), loaded from the program's
// module folders at the first call for that module; null when the module is missing or lacks it.
// Modules stay loaded for the rest of the run. GUI thread only.
QFunctionPointer moduleFunction(const QString &module, const char *name);
