/*
 * Builds report sections in memory, so that the report engine can be fed without a template file.
 * section() prepares a scratch document, hands the caller's function a cursor into it and returns
 * the document's saved bytes; within that function placeholder() and row() write at the same
 * cursor.
 */
#pragma once

// Sections and templates made in code for the report-engine tests.

#include "reports/reporttemplate.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <functional>

namespace TemplateSample {

inline QTextCharFormat marked(int style = RichText::NormalText)
{
    QTextCharFormat format = RichText::standardTextStyle(style);
    format.setBackground(QColor(255, 255, 160));
    return format;
}

inline void placeholder(QTextCursor &cursor, const QString &tag, const QString &text, int style = RichText::NormalText)
{
    RichText::insertTaggedText(cursor, text, tag, marked(style));
}

// The document lives only for this call, so `build` must keep neither the cursor nor a table made
// with it.
inline QByteArray section(const std::function<void(QTextCursor &)> &build)
{
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    build(cursor);
    return RichText::saveDocument(&document);
}

// A one-row table with cells of the given best widths; `fill` writes each cell.
inline QTextTable *row(QTextCursor &cursor, const QList<int> &widths,
                       const std::function<void(QTextCursor &, int)> &fill, const QColor &color = QColor(255, 255, 255))
{
    QTextTable *table = RichText::insertStandardTable(cursor, 1, int(widths.size()));
    RichText::TableLook look = RichText::tableLook(table);
    look.color = color;
    RichText::setTableLook(table, look);
    for (int c = 0; c < widths.size(); ++c) {
        QTextTableCell cell = table->cellAt(0, c);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setProperty(RichText::CellBestWidth, widths.at(c));
        cell.setFormat(format);
        QTextCursor in = cell.firstCursorPosition();
        fill(in, c);
    }
    // The cells are filled through cursors of their own; this puts the caller's at the document's
    // end, so its next text follows the table.
    cursor.movePosition(QTextCursor::End);
    return table;
}

} // namespace TemplateSample
