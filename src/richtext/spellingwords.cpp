/*
 * Splits a paragraph into the words to spell-check, in two passes over its text. The first cuts
 * the text at whitespace and notes the spans that are addresses. The second follows word
 * boundaries, drops pieces that overlap those spans and collects the rest in order. Positions
 * count from the start of the given text.
 */
#include "richtext/spellingwords.h"

#include "richtext/hyperlinks.h"

#include <QTextBoundaryFinder>

namespace {
bool isBreak(QChar c)
{
    // An inline object such as an image is a single replacement character in the text, and ends a
    // token as a space does.
    return c.isSpace() || c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// Address tokens arrive with the sentence's punctuation around them.
bool isLeadingPunctuation(QChar c) { return QStringLiteral("(<[\"'\u201C\u2018").contains(c); }
bool isTrailingPunctuation(QChar c) { return QStringLiteral(".,;:!?)>]\"'\u201D\u2019").contains(c); }
} // namespace

bool isAddressToken(const QString &token)
{
    // The same rule that turns a typed address into a link.
    return RichText::isUrlPrefix(token) || RichText::isEmailAddress(token);
}

QList<SpellingWord> spellingWords(const QString &text)
{
    // The spans of addresses, whose parts are not words.
    QList<std::pair<int, int>> skipped;
    for (int i = 0; i < text.size();) {
        if (isBreak(text.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < text.size() && !isBreak(text.at(end)))
            ++end;
        int from = i, to = end;
        while (from < to && isLeadingPunctuation(text.at(from)))
            ++from;
        while (to > from && isTrailingPunctuation(text.at(to - 1)))
            --to;
        if (to > from && isAddressToken(text.mid(from, to - from)))
            skipped.append({from, to});
        i = end;
    }
    auto insideAddress = [&skipped](int start, int end) {
        // Spans are half-open: one from 5 to 10 drops a word starting at 9 but not one starting at
        // 10.
        for (const auto &[from, to] : skipped)
            if (start < to && end > from)
                return true;
        return false;
    };

    QList<SpellingWord> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int previous = 0;
    while (finder.toNextBoundary() != -1) {
        const int position = finder.position();
        const int start = previous;
        // Moved on before the checks below, so that a skipped piece does not become part of the
        // next one.
        previous = position;
        bool hasLetter = false;
        for (int i = start; i < position && !hasLetter; ++i)
            hasLetter = text.at(i).isLetter();
        // Spaces, punctuation and plain numbers are pieces between boundaries too, and drop out
        // here.
        if (!hasLetter || insideAddress(start, position))
            continue;
        // Names such as "AT&T" and "R&D" are one word to the dictionary.
        if (!words.isEmpty() && words.last().start + words.last().length + 1 == start
            && text.at(start - 1) == QLatin1Char('&')) {
            // In "AT&T" the last word is 0 to 2 and "T" starts at 3, right after the "&", so the
            // word grows to 0 to 4.
            SpellingWord &joined = words.last();
            joined.length = position - joined.start;
            joined.checked = text.mid(joined.start, joined.length);
        } else {
            words.append(SpellingWord{start, position - start, text.mid(start, position - start)});
        }
        // For "etc." the length stays 3 and only the checked text gains the period.
        if (position < text.size() && text.at(position) == QLatin1Char('.'))
            words.last().checked += QLatin1Char('.');
    }
    return words;
}
