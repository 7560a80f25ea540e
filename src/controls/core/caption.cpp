/*
 * Reads "&" marks in caption strings: what to paint, what to underline, which key triggers, and
 * what to use as a window title. The functions are pure and keep no state.
 */
#include "controls/core/caption.h"

namespace caption {

QString shownText(const QString &caption)
{
    QString text = caption;
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    return text;
}

QString windowTitle(const QString &caption)
{
    QString title;
    title.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        // Steps over the "&" and takes whatever follows, so "&&" leaves one "&" and "Save &As..."
        // ends as "Save As". A trailing "&" is dropped.
        if (caption.at(i) == QLatin1Char('&') && ++i >= caption.size())
            break;
        title += caption.at(i);
    }
    if (title.endsWith(QLatin1String("...")))
        title.chop(3);
    return title;
}

int underlineIndex(const QString &caption)
{
    // Removing the "&" moves the next character into its place, so the same index fits the shown
    // text: 2 for "Sa&ve", the "v" of "Save".
    return caption.indexOf(QLatin1Char('&'));
}

QChar accelerator(const QString &caption)
{
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (i + 1 >= caption.size())
            return {};
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1);
        ++i; // "&&"
    }
    return {};
}

bool matchesAccelerator(const QString &caption, const QString &typed)
{
    if (typed.size() != 1)
        return false;
    // The null check keeps a caption without an accelerator from matching a typed null character.
    const QChar acc = accelerator(caption);
    return !acc.isNull() && acc.toCaseFolded() == typed.at(0).toCaseFolded();
}

} // namespace caption
