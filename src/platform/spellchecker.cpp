/*
 * Checks words against a Hunspell dictionary and the user's own word list. load picks the
 * dictionary files, opens an engine from the spelling module and feeds it the user words; until
 * that succeeds every word passes. isAcceptable tries the ignored and user words first, then the
 * options, then the engine, and suggest asks the same engine. The engine works on bytes in
 * m_encoding, so encode and decode stand between it and QString. Changes go out as signals, so
 * that marks can be redone.
 */
#include "platform/spellchecker.h"

#include "platform/apppaths.h"
#include "platform/dictionaryfiles.h"
#include "platform/spellingengine.h"
#include "platform/spellingmodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// The name goes in as given, so load first refuses one with a slash: "en_US" in
// "/usr/share/hunspell" gives "/usr/share/hunspell/en_US.aff".
QString affFile(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name + QStringLiteral(".aff"); }
QString dicFile(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name + QStringLiteral(".dic"); }

using DictionaryFiles::isUtf8;
using DictionaryFiles::qtEncodingName;
using DictionaryFiles::readable;

// The engine of a dictionary; null when the spelling module is missing or does not load.
std::unique_ptr<SpellingEngine> openEngine(const QString &aff, const QString &dic)
{
    using Create = SpellingEngine *(*)(const char *, const char *);
    const auto create = reinterpret_cast<Create>(spellingModuleFunction("ambrellCreateSpellingEngine"));
    if (!create)
        return nullptr;
    // The encoded paths are temporaries that live until create returns, and the unique_ptr takes
    // over the engine that the module allocated.
    return std::unique_ptr<SpellingEngine>(create(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()));
}
} // namespace

SpellChecker::SpellChecker(QStringList searchFolders, QString userDictionary, QObject *parent)
    : QObject(parent), m_folders(std::move(searchFolders)), m_userDictionary(std::move(userDictionary))
{
}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::standardFolders(const QString &userDir, const QString &resourceDir)
{
    // load tries the folders in this order, so a user's own en_US wins over the system's.
    return {userDir + QStringLiteral("/dictionaries"), resourceDir + QStringLiteral("/dictionaries"),
            QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")};
}

QStringList SpellChecker::availableDictionaries(const QStringList &folders)
{
    QStringList names;
    for (const QString &folder : folders) {
        const QStringList affs = QDir(folder).entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable);
        for (const QString &aff : affs) {
            const QString name = aff.chopped(4);
            if (readable(dicFile(folder, name)) && !names.contains(name))
                names.append(name);
        }
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool SpellChecker::load(const QString &name)
{
    // The old dictionary goes first, so a load that fails leaves none behind.
    m_hunspell.reset();
    m_name.clear();
    m_encoding.clear();
    // A name is a file name in a folder, never a path.
    const bool plainName = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..")
        && name != QLatin1String(".");
    for (const QString &folder : std::as_const(m_folders)) {
        if (!plainName || !readable(affFile(folder, name)) || !readable(dicFile(folder, name)))
            continue;
        std::unique_ptr<SpellingEngine> hunspell = openEngine(affFile(folder, name), dicFile(folder, name));
        // Without the module no other folder can do better, so the search ends.
        if (!hunspell)
            break;
        const QByteArray encoding = qtEncodingName(QByteArray::fromStdString(hunspell->encoding()));
        // A dictionary this build cannot convert to: a same-named one in a later folder may do.
        if (!isUtf8(encoding) && !QStringEncoder(encoding.constData()).isValid())
            continue;
        m_hunspell = std::move(hunspell);
        m_name = name;
        m_encoding = encoding;
        // Needs m_hunspell and m_encoding in place, as each word is encoded and handed to the new
        // engine.
        loadUserWords();
        break;
    }
    // Sent after a failure too, since the former dictionary is gone and its marks no longer hold.
    emit checkingChanged();
    return isLoaded();
}

void SpellChecker::loadUserWords()
{
    QFile file(m_userDictionary);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(64 * 1024);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString word = utf8.decode(line);
        if (utf8.hasError() || word.trimmed().isEmpty() || word.size() > MaxWordLength)
            continue;
        // The set does not depend on the dictionary: a word that its encoding cannot hold is still
        // accepted from here.
        m_userWords.insert(word);
        std::string bytes;
        if (m_hunspell && encode(word, bytes))
            m_hunspell->add(bytes);
    }
}

void SpellChecker::setOptions(const SpellingOptions &options)
{
    if (options == m_options)
        return;
    m_options = options;
    emit checkingChanged();
}

// False means the dictionary cannot hold the word, and out is left as it was.
bool SpellChecker::encode(const QString &word, std::string &out) const
{
    if (isUtf8(m_encoding)) {
        out = word.toStdString();
        return true;
    }
    QStringEncoder encoder(m_encoding.constData());
    const QByteArray bytes = encoder.encode(word);
    if (encoder.hasError())
        return false;
    // An encoder that cannot hold a character puts a question mark in its place.
    if (bytes.count('?') != word.count(QLatin1Char('?')))
        return false;
    out = bytes.toStdString();
    return true;
}

QString SpellChecker::decode(const std::string &bytes) const
{
    if (isUtf8(m_encoding))
        return QString::fromStdString(bytes);
    QStringDecoder decoder(m_encoding.constData());
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// True also stands for "cannot tell": with no engine, or a word that does not encode, nothing is
// reported.
bool SpellChecker::spell(const QString &word) const
{
    std::string bytes;
    if (!m_hunspell || !encode(word, bytes))
        return true;
    return m_hunspell->spell(bytes);
}

bool SpellChecker::isAcceptable(const QString &word) const
{
    if (!m_hunspell || word.isEmpty() || word.size() > MaxWordLength)
        return true;
    // A word may come with the period after it, which only the dictionary's test sees.
    const QString bare = word.endsWith(QLatin1Char('.')) ? word.chopped(1) : word;
    // Compares without the period, so "etc." passes when "etc" is ignored; case has to match
    // exactly.
    if (m_ignored.contains(bare) || m_userWords.contains(bare))
        return true;
    bool hasLetter = false, hasLower = false, hasDigit = false;
    for (const QChar c : bare) {
        hasLetter = hasLetter || c.isLetter();
        hasLower = hasLower || c.isLower();
        hasDigit = hasDigit || c.isDigit();
    }
    // hasLetter keeps "123" from passing as capitals; "NATO" passes, while "NATOs" has a small
    // letter and goes on.
    if (m_options.ignoreCapitals && hasLetter && !hasLower)
        return true;
    if (m_options.ignoreDigits && hasDigit)
        return true;
    // With the correction off, "THe" passes if "The" is correct; with it on, the dictionary judges
    // "THe" itself.
    if (hasTwoInitialCapitals(bare) && !m_options.correctTwoCapitals && spell(withOneInitialCapital(bare)))
        return true;
    return spell(word);
}

QStringList SpellChecker::suggest(const QString &word) const
{
    QStringList out;
    std::string bytes;
    if (!m_hunspell || word.size() > MaxWordLength || !encode(word, bytes))
        return out;
    // Put ahead of the engine's list, which then skips it as a repeat: "THe" offers "The" once.
    if (m_options.correctTwoCapitals && hasTwoInitialCapitals(word) && spell(withOneInitialCapital(word)))
        out.append(withOneInitialCapital(word));
    for (const std::string &s : m_hunspell->suggest(bytes)) {
        const QString suggestion = decode(s);
        if (!out.contains(suggestion))
            out.append(suggestion);
    }
    return out;
}

bool SpellChecker::addToDictionary(const QString &word)
{
    // A line break would split the entry into two words in the file, which holds one on each line.
    if (word.trimmed().isEmpty() || word.size() > MaxWordLength || word.contains(QLatin1Char('\n'))
        || word.contains(QLatin1Char('\r')))
        return false;
    bool written = false;
    if (!m_userWords.contains(word)) {
        m_userWords.insert(word);
        std::string bytes;
        if (m_hunspell && encode(word, bytes))
            m_hunspell->add(bytes);
        const QString folder = QFileInfo(m_userDictionary).absolutePath();
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile file(m_userDictionary);
        // Has to be asked before open, which creates the file.
        const bool existed = file.exists();
        // Unbuffered: what a failed write leaves is on the disk, not in a buffer written later.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            if (!existed)
                makeOwnerOnly(m_userDictionary);
            // The size before the write is the point to cut back to: with 120 bytes, and only 2 of
            // the 4 for "cat" and its line end written, the file returns to 120.
            const qint64 end = file.size();
            const QByteArray line = word.toUtf8() + '\n';
            written = file.write(line) == line.size();
            // Part of a word left by a full disk would run into the next word added.
            if (!written)
                file.resize(end);
        }
    } else {
        written = true;
    }
    emit wordAccepted(word);
    return written;
}

void SpellChecker::ignoreAll(const QString &word)
{
    if (word.isEmpty())
        return;
    m_ignored.insert(word);
    emit wordAccepted(word);
}

bool hasTwoInitialCapitals(const QString &word)
{
    if (word.size() < 3 || !word.at(0).isUpper() || !word.at(1).isUpper())
        return false;
    // Characters that are not letters are let through, so "THe's" matches, while "THE" and "THeY"
    // do not.
    for (int i = 2; i < word.size(); ++i)
        if (word.at(i).isLetter() && !word.at(i).isLower())
            return false;
    // The loop lets a digit or sign pass in third place, so "AB1c" is turned down here.
    return word.at(2).isLower();
}

QString withOneInitialCapital(const QString &word)
{
    return word.left(1) + word.mid(1).toLower();
}
