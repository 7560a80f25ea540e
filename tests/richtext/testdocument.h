/*
 * Makes the sample content that the rich text tests and the screenshot program feed to the editor,
 * built in memory without fixture files. fill() writes one document from top to bottom with a
 * single main cursor, so a step relies on where the one before left it. words() and picture() also
 * serve on their own, where a test needs text of an exact length or a picture of a known size.
 */
#pragma once

#include "richtext/richdocument.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

// One document with every construct the stored form must keep.
namespace TestDocument {

// Words of three to nine letters, `length` characters in all: text a long paragraph is made of.
inline QString words(int length)
{
    // Word i repeats one letter 3 + i % 7 times. For a length of 10 the loop builds "aaa bbbb
    // ccccc " and the cut leaves "aaa bbbb c"; a length of 0 gives an empty string.
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QString(3 + i % 7, QChar(u'a' + i % 26)) + QLatin1Char(' ');
    text.truncate(length);
    return text;
}

// At the default 24 pixels red covers rows 2 to 13 and half-transparent blue rows 12 to 21, so
// opaque, blended and clear pixels all occur. Tests tell two pictures apart by giving them
// different sizes.
inline QImage picture(int size = 24)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(2, 2, size - 4, size / 2, QColor(200, 30, 30));
    p.fillRect(4, size / 2, size - 8, size / 2 - 2, QColor(30, 30, 200, 128));
    return image;
}

// Expects an empty document: the cursor starts at position 0 and later jumps to the document's
// end, which would split the sample around text already there.
inline void fill(QTextDocument *doc)
{
    using namespace RichText;
    prepareDocument(doc);
    QTextCursor c(doc);

    // Mixed character formats, one with its colour cleared again.
    c.setBlockFormat(standardParagraphStyle(ParagraphStyle));
    c.insertText(QStringLiteral("Plain "), standardTextStyle(NormalText));
    c.insertText(QStringLiteral("Heading "), standardTextStyle(Heading));
    QTextCharFormat cleared = standardTextStyle(Keywords);
    cleared.clearForeground();
    cleared.setFontStrikeOut(true);
    c.insertText(QStringLiteral("cleared "), cleared);
    QTextCharFormat highlighted = standardTextStyle(NormalText);
    highlighted.setBackground(QColor(255, 255, 0));
    // A half point, so a stored form that kept whole sizes would show a difference.
    highlighted.setFontPointSize(11.5);
    c.insertText(QStringLiteral("highlighted"), highlighted);

    c.insertBlock(standardParagraphStyle(Centered), standardTextStyle(NormalText));
    c.insertText(QStringLiteral("Centred paragraph"));
    QTextBlockFormat justified = standardParagraphStyle(ParagraphStyle);
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified);
    c.insertText(QStringLiteral("Justified paragraph with enough words to wrap around the line."));

    // Bullets, then a numbered list that continues after a paragraph of its own.
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.createList(bullets);
    c.insertText(QStringLiteral("bullet one"));
    // Without a format of its own the new block takes over the current one, list membership
    // included, which makes it the second bullet.
    c.insertBlock();
    c.insertText(QStringLiteral("bullet two"));
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setNumberSuffix(QStringLiteral(")"));
    QTextList *numbered = c.createList(numbers);
    c.insertText(QStringLiteral("number one"));
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    c.insertText(QStringLiteral("between"));
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    // Joins the list made above, so this paragraph counts as 2) although plain text stands in
    // between.
    numbered->add(c.block());
    c.insertText(QStringLiteral("number two"));

    // Tab stops.
    QTextBlockFormat tabs = standardParagraphStyle(ParagraphStyle);
    // Three stops of different kinds for the three tabs in the text; at the last one the point of
    // "1.5" lines up at 200.
    tabs.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab), QTextOption::Tab(120, QTextOption::RightTab),
                          QTextOption::Tab(200, QTextOption::DelimiterTab, QLatin1Char('.'))});
    c.insertBlock(tabs);
    c.insertText(QStringLiteral("a\tb\tc\t1.5"), standardTextStyle(NormalText));

    // A link and two placeholders side by side with equal formats.
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    c.insertText(QStringLiteral("See "), standardTextStyle(NormalText));
    insertTaggedText(c, QStringLiteral("the record"), QStringLiteral("AmbrDB-5-12"), linkVariant(standardTextStyle(NormalText)));
    c.insertText(QStringLiteral(" "), standardTextStyle(NormalText));
    insertTaggedText(c, QStringLiteral("Title"), fieldValueTag, standardTextStyle(Subheading));
    insertTaggedText(c, QStringLiteral("Begin"), fieldValueTag, standardTextStyle(Subheading));

    // A picture and a 5-pixel red line.
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    insertPicture(c, picture());
    c.insertText(QStringLiteral(" after picture"), standardTextStyle(NormalText));
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    insertHorizontalLine(c, 5, QColor(255, 0, 0));
    c.movePosition(QTextCursor::End);

    // 3 x 3 table: merged cell, cell colour, middle alignment, distinct spacings, nested table.
    c.insertBlock(standardParagraphStyle(ParagraphStyle));
    c.insertText(QStringLiteral("Before table"));
    QTextTable *table = insertStandardTable(c, 3, 3);
    TableLook look = tableLook(table);
    // Four different values, so that a swap of horizontal and vertical, or of cell and border,
    // cannot go unnoticed.
    look.cellHSpacing = 4;
    look.cellVSpacing = 7;
    look.borderHSpacing = 3;
    look.borderVSpacing = 1;
    look.borderColor = QColor(0, 0, 255);
    setTableLook(table, look);
    table->mergeCells(0, 0, 1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("merged"));
    setCellColor(table, 1, 1, QColor(200, 255, 200));
    setCellVerticalAlignment(table, 1, 1, CellVAlign::Middle);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("middle"));
    QTextCursor inner = table->cellAt(2, 2).firstCursorPosition();
    inner.insertText(QStringLiteral("outer cell"));
    QTextTable *nested = insertStandardTable(inner, 2, 2);
    nested->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("nested"));
    // Leaves the table: Qt keeps a paragraph behind it, and that is the document's end.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("After table"), standardTextStyle(NormalText));
}

} // namespace TestDocument
