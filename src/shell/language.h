#pragma once

#include "shell/languagetable.h"
#include "shell/translatable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The program's language: the language folder ("LN_Files"), the loaded `LanguageTable` (which it
// makes the active text source) and the start-up choice and switch. The caller reads and writes
// the setting `Main\Language`; this class only takes and returns the language's name.
class Language
{
public:
    // Lists the folder once: the Language menu shows the languages found at start-up.
    explicit Language(QString folder);
    ~Language();
    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;

    // The Language menu: every "*.ln" file's name less its last three characters, sorted
    // case-insensitively.
    static QStringList languageNames(const QString &folder);
    const QStringList &names() const { return m_names; }

    // The file of a language: the listed file whose name matches (exact first, then ignoring
    // case), else folder/<name>.ln.
    QString filePathOf(const QString &name) const;

    // `ApplyLanguage`: reads and validates the file into a new table; only when that succeeds the
    // new table replaces the loaded one and the main window sets its texts again. On failure the
    // previous language stays in force and nothing is touched.
    bool apply(const QString &path, Translatable *mainWindow, QString *error = nullptr);

    // Start-up choice: the stored language when it names a listed language (ignoring case) and
    // loads, else "English.ln". Returns the name to check in the menu, empty when nothing loaded.
    // Nothing is reported and the stored value is left to the caller (it does not change).
    QString chooseAtStartup(const QString &storedName, Translatable *mainWindow);

    // The switch of File > Language: loads the language; on success runs `onLoaded` (check the
    // item, store `Main\Language`) and re-translates the open windows in the switch's order.
    // On failure returns false; the loaded language, the check mark and the setting stay.
    bool switchTo(const QString &name, Translatable *mainWindow, const OpenTranslatableWindows &windows,
                  const std::function<void(const QString &name)> &onLoaded = {});

    // Where each load keeps the read table for the next (LanguageTable::load; empty: none).
    void setCacheFile(const QString &file) { m_cacheFile = file; }

    bool isLoaded() const { return m_table != nullptr; }
    // The name of the loaded language as the menu shows it; empty while none is loaded.
    const QString &loadedName() const { return m_loadedName; }
    // Full path of the loaded file ("…/Arabic.ln"): some windows adapt to the language by its name.
    QString loadedFileName() const { return m_table ? m_table->fileName() : QString(); }
    const LanguageTable *table() const { return m_table.get(); }

private:
    QString nameOfPath(const QString &path) const;

    QString m_folder;
    QStringList m_names;
    QStringList m_fileNames; // parallel to m_names
    std::unique_ptr<LanguageTable> m_table;
    QString m_loadedName;
    QString m_cacheFile;
};
