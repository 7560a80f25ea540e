#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ThesaurusEngine;

// One meaning of a looked-up word: its part of speech ("(noun)"), the word naming the meaning,
// and every synonym listed for it (the naming word first).
struct ThesaurusMeaning
{
    QString partOfSpeech;
    QStringList synonyms;

    // "(noun) bank": how the meaning is listed.
    QString caption() const;
};

// A MyThes thesaurus: th_<name>_v2.idx/.dat or th_<name>.idx/.dat from the first search folder
// holding a pair. MyThes comes with the spelling module; without it no thesaurus loads. GUI thread only.
class Thesaurus
{
public:
    explicit Thesaurus(QStringList searchFolders);
    ~Thesaurus();
    Thesaurus(const Thesaurus &) = delete;
    Thesaurus &operator=(const Thesaurus &) = delete;

    // The dictionaries' folders with the system's MyThes folder added.
    static QStringList standardFolders(const QString &userDir, const QString &resourceDir);

    bool load(const QString &name);
    bool isLoaded() const { return m_thes != nullptr; }

    // The meanings of the word as written, else of its small-letter form; none when unknown.
    QList<ThesaurusMeaning> lookup(const QString &word) const;

private:
    QList<ThesaurusMeaning> lookupExact(const QString &word) const;

    QStringList m_folders;
    QByteArray m_encoding;
    std::unique_ptr<ThesaurusEngine> m_thes;
};
