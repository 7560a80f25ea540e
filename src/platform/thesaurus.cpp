/*
 * Looks words up in a MyThes thesaurus and turns its entries into meanings. load finds a pair of
 * index and data files, opens them through the spelling module and keeps the engine with its
 * encoding; lookup returns nothing until that has worked. Words are encoded on the way in and
 * texts decoded on the way out, both with m_encoding.
 */
#include "platform/thesaurus.h"

#include "platform/spellingmodule.h"
#include "platform/thesaurusengine.h"

#include <algorithm>

#include "platform/dictionaryfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

using DictionaryFiles::isUtf8;
using DictionaryFiles::qtEncodingName;
using DictionaryFiles::readable;

QString ThesaurusMeaning::caption() const
{
    // With "(noun)" and "house" the caption is "(noun) house"; value(0) is empty when there are no
    // synonyms.
    const QString head = synonyms.value(0);
    return partOfSpeech.isEmpty() ? head : partOfSpeech + QLatin1Char(' ') + head;
}

Thesaurus::Thesaurus(QStringList searchFolders) : m_folders(std::move(searchFolders)) {}

Thesaurus::~Thesaurus() = default;

QStringList Thesaurus::standardFolders(const QString &userDir, const QString &resourceDir)
{
    return {userDir + QStringLiteral("/dictionaries"), resourceDir + QStringLiteral("/dictionaries"),
            QStringLiteral("/usr/share/mythes")};
}

bool Thesaurus::load(const QString &name)
{
    m_thes.reset();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    for (const QString &folder : std::as_const(m_folders)) {
        // Both names are tried in a folder before the next folder: for "en_US", th_en_US_v2 and
        // then th_en_US.
        for (const QString &base : {QStringLiteral("th_%1_v2").arg(name), QStringLiteral("th_%1").arg(name)}) {
            const QString idx = folder + QLatin1Char('/') + base + QStringLiteral(".idx");
            const QString dat = folder + QLatin1Char('/') + base + QStringLiteral(".dat");
            if (!readable(idx) || !readable(dat))
                continue;
            using Create = ThesaurusEngine *(*)(const char *, const char *);
            const auto create = reinterpret_cast<Create>(spellingModuleFunction("ambrellCreateThesaurusEngine"));
            // The module is the same for every file, so the search stops here.
            if (!create)
                return false;
            std::unique_ptr<ThesaurusEngine> thes(create(QFile::encodeName(idx).constData(), QFile::encodeName(dat).constData()));
            const std::string encoding = thes->encoding();
            // Without an encoding no word could be converted, so the next files are tried.
            if (encoding.empty())
                continue;
            const QByteArray qtName = qtEncodingName(QByteArray::fromStdString(encoding));
            if (!isUtf8(qtName) && !QStringEncoder(qtName.constData()).isValid())
                continue;
            // Kept only with an engine that is accepted, so the two belong together.
            m_encoding = qtName;
            m_thes = std::move(thes);
            return true;
        }
    }
    return false;
}

QList<ThesaurusMeaning> Thesaurus::lookup(const QString &word) const
{
    const QString trimmed = word.trimmed();
    QList<ThesaurusMeaning> out = lookupExact(trimmed);
    // The spelling as given comes first, so a name keeps its own entry; "House" is tried as
    // "house" only if it has none.
    if (out.isEmpty() && trimmed != trimmed.toLower())
        out = lookupExact(trimmed.toLower());
    return out;
}

QList<ThesaurusMeaning> Thesaurus::lookupExact(const QString &word) const
{
    QList<ThesaurusMeaning> out;
    if (!m_thes || word.isEmpty())
        return out;
    QStringEncoder encoder(m_encoding.constData());
    const QByteArray bytes = encoder.encode(word);
    if (encoder.hasError() || bytes.isEmpty())
        return out;
    auto text = [this](const std::string &s) {
        QStringDecoder decoder(m_encoding.constData());
        return QString(decoder.decode(QByteArrayView(s.data(), qsizetype(s.size()))));
    };
    for (const ThesaurusEngine::Meaning &entry : m_thes->lookup(bytes.toStdString())) {
        ThesaurusMeaning meaning;
        QStringList synonyms;
        // Thesaurus files repeat a synonym within a meaning; each is listed once.
        for (const std::string &word : entry.synonyms)
            if (const QString synonym = text(word); !synonyms.contains(synonym))
                synonyms.append(synonym);
        // The definition is the part of speech, a space and the naming synonym.
        const QString definition = text(entry.definition);
        const QString head = synonyms.value(0);
        // Cuts the synonym off the end: "(noun) house" is 12 characters, less 5 for "house" leaves
        // "(noun) ", trimmed to "(noun)". A definition with another ending leaves partOfSpeech
        // empty.
        if (definition.endsWith(head) && definition.size() > head.size())
            meaning.partOfSpeech = definition.left(definition.size() - head.size()).trimmed();
        meaning.synonyms = synonyms;
        // A meaning counts as repeated only when its part of speech and its synonyms, in order,
        // are both equal.
        const bool listed = std::any_of(out.cbegin(), out.cend(), [&meaning](const ThesaurusMeaning &m) {
            return m.partOfSpeech == meaning.partOfSpeech && m.synonyms == meaning.synonyms;
        });
        if (!listed)
            out.append(meaning);
    }
    return out;
}
