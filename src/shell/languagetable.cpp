/*
 * Loads pairs of key phrase and translation into a hash, with an optional cache file that spares
 * the parsing. load() derives a cache key from the language file's bytes and tries the kept copy
 * first; without a match it reads the packet, checks its two text fields, builds the hash and
 * keeps it for next time. The members are assigned only once a complete hash is at hand, so a
 * failed load leaves the previous texts in force.
 */
#include "shell/languagetable.h"

#include "data/datapacket.h"
#include "platform/atomicfile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// Names the language file's exact bytes and the format of what is kept.
QByteArray cacheKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The Qt version is included because qHashBits may give other values in another Qt release;
    // the fixed seed 0 makes the value repeatable between runs.
    return QStringLiteral("Ambrell language table 1\n%1\n%2 %3\n")
        .arg(QString::fromLatin1(qVersion()))
        .arg(bytes.size())
        .arg(qHashBits(bytes.constData(), size_t(bytes.size()), 0))
        .toUtf8();
}

QByteArray serialized(const QHash<QString, QString> &texts)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << texts;
    return data;
}

std::optional<QHash<QString, QString>> readKept(const QString &cacheFile, const QByteArray &key)
{
    QFile in(cacheFile);
    // The cache file holds the key, a line with a decimal checksum, then the data. A copy made
    // from other bytes already fails this comparison.
    if (!in.open(QIODevice::ReadOnly) || in.read(key.size()) != key)
        return std::nullopt;
    bool ok = false;
    // A 64-bit number has at most 20 digits, so 24 bytes hold it with its line end, and a damaged
    // file without line ends is not read far.
    const quint64 sum = in.readLine(24).trimmed().toULongLong(&ok);
    const QByteArray data = in.readAll();
    // Checked before the data is decoded, so changed or cut data is turned away here.
    if (!ok || quint64(qHashBits(data.constData(), size_t(data.size()), 0)) != sum)
        return std::nullopt;
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_4);
    QHash<QString, QString> texts;
    stream >> texts;
    // Bytes left over after the hash also count as damage.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return texts;
}

// Best effort: a table that cannot be kept is read from its file again next time.
void keep(const QString &cacheFile, const QByteArray &key, const QHash<QString, QString> &texts)
{
    const QByteArray data = serialized(texts);
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    AtomicFile out(cacheFile);
    // The order must match readKept. The commit runs only when every write has succeeded.
    if (out.open() && out.write(key)
        && out.write(QByteArray::number(quint64(qHashBits(data.constData(), size_t(data.size()), 0))) + '\n')
        && out.write(data))
        out.commit();
}

} // namespace

bool LanguageTable::load(const QString &path, QString *error, const QString &cacheFile)
{
    // The key is empty without a cache file and also when the language file cannot be opened. Both
    // skip the cache, and the normal read below then reports the error.
    const QByteArray key = cacheFile.isEmpty() ? QByteArray() : cacheKey(path);
    if (!key.isEmpty()) {
        if (std::optional<QHash<QString, QString>> kept = readKept(cacheFile, key)) {
            m_texts = std::move(*kept);
            m_fileName = QFileInfo(path).absoluteFilePath();
            return true;
        }
    }

    DataTable table;
    const DataPacketReadResult read = readDataPacketFile(path, &table);
    if (!read.ok) {
        if (error)
            *error = read.error;
        return false;
    }
    const int nameField = table.fieldIndex(QStringLiteral("Name"));
    const int translatedField = table.fieldIndex(QStringLiteral("Translated"));
    // The negative indexes are tested first, since the field lookups after them need valid ones.
    if (nameField < 0 || translatedField < 0 || !table.fields()[nameField].isText()
        || !table.fields()[translatedField].isText()) {
        if (error)
            *error = QStringLiteral("The file lacks the text fields Name and Translated.");
        return false;
    }

    QHash<QString, QString> texts;
    texts.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        // This key hides the cache key of the same name, which is needed again after the loop.
        QString key = table.value(r, nameField).toString();
        // The one key with the byte 0xD1 (Cyrillic Es in code page 1251) reads as U+00D1 from an
        // 8-bit file; our keys carry U+0421.
        if (read.legacyEncoding)
            key.replace(QChar(0x00D1), QChar(0x0421));
        const QString translated = table.value(r, translatedField).toString();
        if (!texts.contains(key)) // the first row of a repeated key wins
            texts.insert(key, translated);
    }
    if (!key.isEmpty())
        keep(cacheFile, key, texts);
    m_texts = std::move(texts);
    m_fileName = QFileInfo(path).absoluteFilePath();
    return true;
}

QString LanguageTable::translation(const QString &key) const
{
    const auto it = m_texts.constFind(key);
    // A missing key and an empty translation give the same empty result, so callers cannot tell
    // them apart.
    if (it == m_texts.constEnd() || it->isEmpty())
        return {};
    return *it;
}
