#pragma once

#include <QList>
#include <QString>

// A word of a paragraph to spell-check: where it stands and the text the checker tests (the word
// with a directly following period, so that the dictionary's abbreviations pass).
struct SpellingWord
{
    int start = 0;
    int length = 0;
    QString checked;

    QString word(const QString &text) const { return text.mid(start, length); }
};

// The words of one paragraph, in order: runs holding a letter, as Unicode word boundaries split
// them, less those inside a web or e-mail address.
QList<SpellingWord> spellingWords(const QString &text);

// A whitespace-free token that the link rules take for a web or e-mail address.
bool isAddressToken(const QString &token);
