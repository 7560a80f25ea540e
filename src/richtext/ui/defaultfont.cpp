/*
 * Looks for text in a document's top-level paragraphs, and turns a stored font setting into a
 * character format.
 */
#include "richtext/ui/defaultfont.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace RichText {

bool documentHasText(const QTextDocument *document)
{
    for (auto it = document->rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        if (!block.isValid())
            continue;   // a table
        for (const QChar c : block.text())
            if (c != QChar::ObjectReplacementCharacter)
                return true;
    }
    return false;
}

QTextCharFormat defaultFontFormat(const FontSetting &font)
{
    QTextCharFormat format;
    format.setFontFamilies({font.name});
    // A size of zero or less leaves the size unset.
    if (font.pointSize > 0)
        format.setFontPointSize(font.pointSize);
    // The flags are set even when off, so merging this format also takes away bold, italic,
    // underline and strike-out.
    format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic);
    format.setFontUnderline(font.underline);
    format.setFontStrikeOut(font.strikeOut);
    format.setForeground(toQColor(font.color));
    return format;
}

} // namespace RichText
