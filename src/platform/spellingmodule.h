#pragma once

#include <QtGlobal>

// A function of the spelling module ("ambrell-spelling": Hunspell and MyThes), loaded from the
// program's module folders at the first call; null when the module is missing or lacks it.
QFunctionPointer spellingModuleFunction(const char *name);
