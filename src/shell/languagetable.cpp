#include "shell/languagetable.h"

#include "data/datapacket.h"

#include <QFileInfo>

bool LanguageTable::load(const QString &path, QString *error)
{
    DataTable table;
    const DataPacketReadResult read = readDataPacketFile(path, &table);
    if (!read.ok) {
        if (error)
            *error = read.error;
        return false;
    }
    const int nameField = table.fieldIndex(QStringLiteral("Name"));
    const int translatedField = table.fieldIndex(QStringLiteral("Translated"));
    if (nameField < 0 || translatedField < 0 || !table.fields()[nameField].isText()
        || !table.fields()[translatedField].isText()) {
        if (error)
            *error = QStringLiteral("The file lacks the text fields Name and Translated.");
        return false;
    }

    QHash<QString, QString> texts;
    texts.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        QString key = table.value(r, nameField).toString();
        // The one key with the byte 0xD1 (Cyrillic Es in code page 1251) reads as U+00D1 from an
        // 8-bit file; our keys carry U+0421.
        if (read.legacyEncoding)
            key.replace(QChar(0x00D1), QChar(0x0421));
        const QString translated = table.value(r, translatedField).toString();
        if (!texts.contains(key)) // the first row of a repeated key wins
            texts.insert(key, translated);
    }
    m_texts = std::move(texts);
    m_fileName = QFileInfo(path).absoluteFilePath();
    return true;
}

QString LanguageTable::translation(const QString &key) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd() || it->isEmpty())
        return {};
    return *it;
}
