#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

// What the spell checker and the thesaurus share about their files.
namespace DictionaryFiles {

inline bool readable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// Hunspell and MyThes name encodings their own way ("ISO8859-1", "microsoft-cp1251"); Qt knows
// them by these spellings.
inline QByteArray qtEncodingName(const QByteArray &name)
{
    QByteArray out = name.trimmed();
    if (out.startsWith("microsoft-cp"))
        out = "windows-" + out.mid(int(qstrlen("microsoft-cp")));
    if (out.toUpper().startsWith("ISO8859"))
        out = "ISO-8859" + out.mid(7);
    return out;
}

inline bool isUtf8(const QByteArray &encoding)
{
    return encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
}

} // namespace DictionaryFiles
