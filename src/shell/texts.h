#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

// The source of translated texts: the loaded language file. While none is set (before the first
// successful load, or after a failed one) every text keeps its built-in English.
class TextSource
{
public:
    virtual ~TextSource() = default;
    // The translation of a key phrase; a null QString when the key is missing or its text empty.
    virtual QString translation(const QString &key) const = 0;
};

void setActiveTextSource(const TextSource *source);
const TextSource *activeTextSource();

// Every visible text and message goes through this call, with both arguments as string
// literals on the call itself: the English language file is generated from these calls.
//   uiText("Close Button", "Close")
QString uiText(const char *key, const char *english);

// The words put before a date to name today ("Today: "), in the loaded language.
QString todayPrefixText();

// Replaces each token ("<%v1>", "<%f>", ...) at its first occurrence only, in the order given;
// a token the text lacks is skipped.
QString fillPlaceholders(QString text, std::initializer_list<std::pair<QString, QString>> values);
