/*
 * Switches the program's language and saves the choice as two separate steps, each of which shows
 * its own failure in a message box and returns false.
 */
#include "shell/ui/languageswitch.h"

#include "shell/language.h"
#include "shell/settingsstore.h"
#include "shell/ui/messagebox.h"

#include <QDir>

bool switchLanguage(QWidget *parent, Language &language, const QString &name, Translatable *mainWindow,
                    const OpenTranslatableWindows &windows, const std::function<void(const QString &)> &onLoaded)
{
    // The windows and the callback are handed on to Language; nothing is stored here.
    if (language.switchTo(name, mainWindow, windows, onLoaded))
        return true;
    // Deliberately not looked up: the file that should translate it is the one that failed.
    showMessage(parent, MessageKind::Warning,
                QStringLiteral("File ") + QDir::toNativeSeparators(language.filePathOf(name))
                    + QStringLiteral(" does not exist or is damaged."));
    return false;
}

bool storeLanguageChoice(QWidget *parent, SettingsStore &settings, const QString &name)
{
    settings.writeString(QStringLiteral("Main/Language"), name);
    // The write alone doesn't decide the result: only a successful commit returns true.
    if (settings.commit())
        return true;
    showMessage(parent, MessageKind::Error, settings.errorText());
    return false;
}
