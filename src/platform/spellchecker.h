#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class SpellingEngine;

// What the user may change of the word test.
struct SpellingOptions
{
    bool ignoreCapitals = false;      // words written wholly in capitals pass
    bool ignoreDigits = false;        // words holding a digit pass
    bool reportRepeated = true;       // the spelling dialog reports a word written twice
    bool correctTwoCapitals = true;   // "THe" is reported when "The" is correct

    bool operator==(const SpellingOptions &) const = default;
};

// The program's one spell checker over Hunspell (loaded with the first dictionary: without its
// module no dictionary loads, as when none is found). GUI thread only: every caller (live marking, the
// dialog, the pop-up) runs there, so nothing is locked.
//
// The main dictionary is <name>.aff and <name>.dic, taken from the first of the search folders
// holding both. The user dictionary is a UTF-8 file, one word a line, owner-only; its words join
// the dictionary at load and each Add appends one line. Ignored words last for the run.
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxWordLength = 100;

    SpellChecker(QStringList searchFolders, QString userDictionary, QObject *parent = nullptr);
    ~SpellChecker() override;

    // The folders searched in order: the user's own and the resource folder's "dictionaries",
    // then the system's Hunspell folders.
    static QStringList standardFolders(const QString &userDir, const QString &resourceDir);
    // The names having both files in any of the folders, sorted, without repeats.
    static QStringList availableDictionaries(const QStringList &folders);

    // Loads the named dictionary in place of the current one; false (and nothing loaded) when it
    // is missing, unreadable or in an encoding that cannot be converted.
    bool load(const QString &name);
    bool isLoaded() const { return m_hunspell != nullptr; }
    QString dictionaryName() const { return m_name; }
    QStringList searchFolders() const { return m_folders; }
    QString userDictionaryPath() const { return m_userDictionary; }

    SpellingOptions options() const { return m_options; }
    void setOptions(const SpellingOptions &options);

    // Correct, in the user dictionary, ignored, or passed by the options. A word over
    // MaxWordLength, or one the dictionary's encoding cannot hold, is never reported.
    bool isAcceptable(const QString &word) const;
    // Every suggestion, in Hunspell's order (the two-capitals correction first when it applies).
    QStringList suggest(const QString &word) const;
    // Adds the word for this and later runs; false when it could not be written to the user
    // dictionary (it is still accepted for this run) or is not one word.
    bool addToDictionary(const QString &word);
    void ignoreAll(const QString &word);

signals:
    // The word now passes (Add, Ignore All): marks of it are out of date.
    void wordAccepted(const QString &word);
    // Another dictionary or other options: every mark is out of date.
    void checkingChanged();

private:
    bool spell(const QString &word) const;
    bool encode(const QString &word, std::string &out) const;
    QString decode(const std::string &bytes) const;
    void loadUserWords();

    QStringList m_folders;
    QString m_userDictionary;
    QString m_name;
    QByteArray m_encoding;
    std::unique_ptr<SpellingEngine> m_hunspell;
    SpellingOptions m_options;
    QSet<QString> m_userWords;
    QSet<QString> m_ignored;
};

// "THe": two capitals, then only small letters (at least one).
bool hasTwoInitialCapitals(const QString &word);
// The word written as its first capital and small letters ("THe" -> "The").
QString withOneInitialCapital(const QString &word);
