#pragma once

#include "platform/spellchecker.h"

#include <QObject>
#include <QStringList>

#include <memory>

class SettingsStore;
class Thesaurus;

// What every rich-text editor shares of spelling for the run: the automatic spell-checking
// setting (`SpellChecking`), the one spell checker and the thesaurus, each loaded when first
// needed, and the checker's options in the settings (key SpellCheck).
class SpellingService : public QObject
{
    Q_OBJECT

public:
    // `folders`: where dictionaries and thesauri are looked for (SpellChecker::standardFolders
    // and Thesaurus::standardFolders when empty). `userDictionary`: the user's word file.
    SpellingService(SettingsStore &settings, const QString &userDir, const QString &resourceDir,
                    QStringList folders = {}, QObject *parent = nullptr);
    ~SpellingService() override;

    // The service the editors made from now on use; null: no spelling commands.
    static SpellingService *active();
    static void setActive(SpellingService *service);

    // Main\Spell-checking read at start; when missing the setting is on and 1 is written. False
    // when that write failed (SettingsStore::errorText()).
    bool startUp();
    bool automaticSpellChecking() const { return m_automatic; }
    // Sets the setting and writes 1/0; false when the write failed.
    bool setAutomaticSpellChecking(bool on);

    // The checker with the chosen dictionary; null when none could be loaded.
    SpellChecker *checker();
    // The thesaurus of the chosen dictionary's language; null when none was found.
    Thesaurus *thesaurus();

    QString dictionaryName() const;
    QStringList availableDictionaries() const;
    // Stores the options dialog's choices and loads the dictionary when it changed; false when
    // the settings could not be written.
    bool saveChoices(const QString &dictionary, const SpellingOptions &options);

    SettingsStore &settings() const { return m_settings; }

private:
    SpellingOptions readOptions() const;

    SettingsStore &m_settings;
    QStringList m_spellFolders;
    QStringList m_thesaurusFolders;
    QString m_userDictionary;
    bool m_automatic = true;
    std::unique_ptr<SpellChecker> m_checker;
    std::unique_ptr<Thesaurus> m_thesaurus;
    bool m_thesaurusTried = false;
};
