#pragma once

#include "shell/texts.h"

#include <QHash>

// A language table in memory: a key maps to its translation; an empty text counts as missing.
struct FakeTranslations : TextSource
{
    QHash<QString, QString> texts;
    QString translation(const QString &key) const override
    {
        const QString t = texts.value(key);
        return t.isEmpty() ? QString() : t;
    }
};
