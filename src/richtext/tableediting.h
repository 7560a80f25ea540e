#pragma once

#include "richtext/richdocument.h"

#include <QColor>

#include <optional>

class QTextCursor;
class QTextTable;

// The table commands of the editor on a cursor: they act on the innermost table that holds the
// cursor and on its selection bounds. Each command that changes the document is one undo step.

namespace RichText {

// A rectangle of grid positions, counted from 0.
struct CellRange
{
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    bool operator==(const CellRange &) const = default;
};

// The innermost table that holds the cursor's position, or the table that a selection reaching
// it from outside has taken whole; null for none.
QTextTable *currentTable(const QTextCursor &cursor);
// The rectangle of the selected cells, each with its full spans; without selected cells the
// edited cell (the caret's, when the selection stays inside it). None for a selection that comes
// into the table from outside.
std::optional<CellRange> selectionBounds(const QTextCursor &cursor, const QTextTable *table);
// Selected cells (not merely an edited one) forming a rectangle of whole cells, at least two.
bool canMergeSelectedCells(const QTextCursor &cursor, const QTextTable *table);

// What the Table items of the menu may do for this cursor.
struct TableCommandState
{
    bool inTable = false;   // Properties
    bool bounds = false;    // Row, Column, Rows, Columns, Top, Middle, Bottom, Cell Color
    bool merge = false;     // Merge Cells
    bool split = false;     // Vertically, Horizontally
};
TableCommandState tableCommandState(const QTextCursor &cursor);

// The commands return whether they changed the document; the cursor is left in the table (or
// where the table was).
bool insertRowBelow(QTextCursor &cursor);
bool insertColumnRight(QTextCursor &cursor);
// A span over every row (column) deletes the whole table; otherwise the rows (columns) go and
// rows and columns left without a cell of their own are dropped.
bool deleteSelectedRows(QTextCursor &cursor);
bool deleteSelectedColumns(QTextCursor &cursor);
bool mergeSelectedCells(QTextCursor &cursor);
// Each cell of the bounds into two side by side (vertically) or one above the other.
bool splitSelectedCells(QTextCursor &cursor, Qt::Orientation orientation);
// Every cell of the bounds; positions covered by a merged cell are skipped.
bool setSelectedCellsAlignment(QTextCursor &cursor, CellVAlign alignment);
bool setSelectedCellsColor(QTextCursor &cursor, const QColor &color);
bool setCurrentTableLook(QTextCursor &cursor, const TableLook &look);

// Rows and columns in which no cell starts (covered only by merged cells from before) go; the
// spans of the covering cells shrink.
void deleteEmptyRowsAndColumns(QTextTable *table);

} // namespace RichText
