/*
 * Writes a sample report through the caller's cursor, using the ReportStyles text and paragraph
 * styles and the link variant of one of them for tagged text. The cursor is taken by reference and
 * moves along with the text, so it ends after the last numbered line. The callers run it between
 * beginReport() and finishReport() of a report window and choose the length through the line
 * count.
 */
#pragma once

#include "reports/reportstyles.h"
#include "richtext/richdocument.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextTable>

// A report of about three pages: a title, numbered lines, a table, a picture and two links, one
// internal ("AmbrDB-4-7") and one to the web.
inline void buildSampleReport(QTextCursor &cursor, int lines = 120)
{
    using namespace ReportStyles;
    cursor.insertText(QStringLiteral("Sample report"), textStyle(ReportTitle));
    cursor.insertBlock(paragraphStyle(Paragraph), textStyle(Normal));
    cursor.insertText(QStringLiteral("Owner: "), textStyle(Subheading));
    RichText::insertTaggedText(cursor, QStringLiteral("Password 7"), QStringLiteral("AmbrDB-4-7"),
                               RichText::linkVariant(textStyle(Jump1)));
    cursor.insertText(QStringLiteral(" and "), textStyle(Normal));
    RichText::insertTaggedText(cursor, QStringLiteral("the web"), QStringLiteral("https://example.org/"),
                               RichText::linkVariant(textStyle(Jump1)));
    cursor.insertText(QStringLiteral(" and "), textStyle(Normal));
    // Differs from the first tag only in its lower case, so the two can be compared.
    RichText::insertTaggedText(cursor, QStringLiteral("lower"), QStringLiteral("ambrdb-4-7"),
                               RichText::linkVariant(textStyle(Jump1)));
    cursor.insertBlock();
    QTextTable *table = cursor.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Cell A"), textStyle(Title));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("Cell D"), textStyle(Normal));
    // insertTable() leaves the cursor in the first cell; without this move the picture and the
    // lines would land inside the table.
    cursor.movePosition(QTextCursor::End);
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    RichText::insertPicture(cursor, picture);
    for (int i = 1; i <= lines; ++i) {
        // The block comes before the text, so the first line does not share the picture's
        // paragraph. A count of 0 adds no lines.
        cursor.insertBlock(paragraphStyle(Paragraph), textStyle(Normal));
        cursor.insertText(QStringLiteral("Line %1").arg(i, 3, 10, QLatin1Char('0')), textStyle(Normal));
    }
}
