#pragma once

#include "shell/translatable.h"

#include <QString>

#include <functional>

class Language;
class SettingsStore;
class QWidget;

// File > Language: switches to `name`. On success `onLoaded` checks the menu item and stores
// `Main\Language`, then the open windows are translated again. On failure the previous language
// stays and "File <path> does not exist or is damaged." is shown.
bool switchLanguage(QWidget *parent, Language &language, const QString &name, Translatable *mainWindow,
                    const OpenTranslatableWindows &windows, const std::function<void(const QString &)> &onLoaded);

// Stores the language now in force as `Main\Language`; a failure to save is reported with the
// settings message and returns false.
bool storeLanguageChoice(QWidget *parent, SettingsStore &settings, const QString &name);
