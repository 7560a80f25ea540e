#include "shell/texts.h"

// Built in the platform layer, below the windows, so that the data layer's messages go through the
// language file too.

namespace {
const TextSource *g_activeSource = nullptr;
}

void setActiveTextSource(const TextSource *source) { g_activeSource = source; }
const TextSource *activeTextSource() { return g_activeSource; }

QString uiText(const char *key, const char *english)
{
    if (g_activeSource) {
        const QString translated = g_activeSource->translation(QString::fromUtf8(key));
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(english);
}

QString fillPlaceholders(QString text, std::initializer_list<std::pair<QString, QString>> values)
{
    for (const auto &[token, value] : values) {
        const qsizetype at = text.indexOf(token);
        if (at >= 0)
            text.replace(at, token.size(), value);
    }
    return text;
}

QString todayPrefixText() { return uiText("Today", "Today") + QStringLiteral(": "); }
