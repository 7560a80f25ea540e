#pragma once

#include "shell/texts.h"

#include <QHash>
#include <QString>

// The loaded language file (`LanguageTable`): key phrase -> translation, held whole in memory.
// Keys compare exactly (case-sensitive); an empty `Translated` means "no translation".
class LanguageTable final : public TextSource
{
public:
    // Reads and validates a language file: a data packet with the text fields `Name` and
    // `Translated`. On failure returns false, sets `error` and leaves this table unchanged.
    // `cacheFile`: where the read table is kept, named by the file's bytes, so that the next load
    // of the same file skips its XML (empty: none). A kept table that does not match, or is
    // damaged, is read again from the file and kept anew.
    bool load(const QString &path, QString *error = nullptr, const QString &cacheFile = QString());

    QString translation(const QString &key) const override;

    // Full path of the loaded file, empty while none is loaded.
    const QString &fileName() const { return m_fileName; }
    int size() const { return int(m_texts.size()); }

private:
    QString m_fileName;
    QHash<QString, QString> m_texts;
};
