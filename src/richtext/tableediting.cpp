/*
 * Carries out table commands on a text cursor, from inserting a row to splitting merged cells.
 * Most commands first ask target() for a table and a rectangle of grid positions, and return false
 * with the document untouched if either is missing. Commands that make several edits wrap them in
 * one edit block. The rectangle is kept as plain numbers because the grid changes under the
 * command; after a deletion placeIn() clamps them to what is left. Commands remove single rows and
 * columns through removeRow() and removeColumn(), which refresh the grid before cells are read
 * from it again.
 */
#include "richtext/tableediting.h"

#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <numeric>

namespace RichText {

namespace {

QTextTable *tableAround(const QTextDocument *document, int position)
{
    // Callers pass a neighbour of the cursor's position, and position + 1 can lie past the end of
    // the document.
    if (position < 0 || position >= document->characterCount())
        return nullptr;
    QTextCursor probe(const_cast<QTextDocument *>(document));
    probe.setPosition(position);
    return probe.currentTable();
}

// The outermost table of `inner`'s ancestry that still meets `edge`.
template <typename Edge>
QTextTable *outermostAt(QTextTable *inner, Edge edge)
{
    QTextTable *found = nullptr;
    // The cast gives null at the root frame, or at a plain frame between two tables, and that ends
    // the climb. Later matches overwrite earlier ones, so the outermost wins.
    for (QTextTable *t = inner; t; t = qobject_cast<QTextTable *>(t->parentFrame())) {
        if (edge(t))
            found = t;
    }
    return found;
}

// The distinct cells whose top-left corner lies in the range, top to bottom, left to right.
QList<QTextTableCell> cellsIn(const QTextTable *table, const CellRange &range)
{
    QList<QTextTableCell> out;
    for (int r = range.row; r < range.row + range.rowSpan; ++r) {
        for (int c = range.column; c < range.column + range.columnSpan; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt() returns the same merged cell for each position it covers, so only its
            // top-left position counts. A 3 x 3 range holding one 2 x 2 merged cell gives 6 cells,
            // not 9.
            if (cell.isValid() && cell.row() == r && cell.column() == c)
                out.append(cell);
        }
    }
    return out;
}

bool rowIsEmpty(const QTextTable *table, int row)
{
    for (int c = 0; c < table->columns(); ++c)
        if (table->cellAt(row, c).row() == row)
            return false;
    return true;
}

bool columnIsEmpty(const QTextTable *table, int column)
{
    for (int r = 0; r < table->rows(); ++r)
        if (table->cellAt(r, column).column() == column)
            return false;
    return true;
}

// Qt leaves a table's grid stale after removing a row or column that holds no cell of its own
// (it only shrinks the spans over it). Adding whole rows of new cells at the end and taking them
// away again makes the table lay its grid out anew; undo and redo replay the same.
void refreshGrid(QTextTable *table)
{
    const int stale = table->columns();
    const int fresh = table->format().columns();
    if (stale <= 0 || fresh <= 0)
        return;
    // New rows are filled by the stale column count, so the number of new cells must divide evenly
    // by the fresh one. With stale 3 and fresh 2, two rows add 6 cells, which the new layout reads
    // as 3 rows, and 3 rows are taken away again. With equal counts one row comes and goes.
    const int rowsToAdd = fresh / std::gcd(stale, fresh);   // rowsToAdd x stale cells fill whole fresh rows
    table->insertRows(table->rows(), rowsToAdd);
    const int added = rowsToAdd * stale / fresh;
    table->removeRows(table->rows() - added, added);
}

void removeRow(QTextTable *table, int row)
{
    table->removeRows(row, 1);
    refreshGrid(table);
}

void removeColumn(QTextTable *table, int column)
{
    table->removeColumns(column, 1);
    refreshGrid(table);
}

// A cursor inside the table's cell at (row, column), or just before where the table stood.
void placeIn(QTextCursor &cursor, QTextTable *table, int row, int column)
{
    row = qBound(0, row, table->rows() - 1);
    column = qBound(0, column, table->columns() - 1);
    cursor.setPosition(table->cellAt(row, column).firstCursorPosition().position());
}

// Deletes the whole table as one ordinary deletion.
void deleteTable(QTextCursor &cursor, QTextTable *table)
{
    QTextCursor whole(table->document());
    // The characters at firstPosition() - 1 and at lastPosition() are the table's own frame
    // markers. Both have to be selected for the table itself to go and not just its text.
    whole.setPosition(table->firstPosition() - 1);
    whole.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    whole.removeSelectedText();
    cursor.setPosition(whole.position());
}

struct Target
{
    QTextTable *table = nullptr;
    CellRange bounds;
};

// None without a table, and also when a selection from outside has taken the table whole:
// currentTable() finds that table, but selectionBounds() gives no rectangle for it.
std::optional<Target> target(const QTextCursor &cursor)
{
    QTextTable *table = currentTable(cursor);
    if (!table)
        return std::nullopt;
    const std::optional<CellRange> bounds = selectionBounds(cursor, table);
    if (!bounds)
        return std::nullopt;
    return Target{table, *bounds};
}

// Splits one cell of span > 1 along the orientation into two parts, each with its share of the span.
void splitSpanned(QTextTable *table, const QTextTableCell &cell, Qt::Orientation orientation)
{
    const int row = cell.row(), column = cell.column();
    const int rows = cell.rowSpan(), columns = cell.columnSpan();
    if (orientation == Qt::Vertical) {
        // The first part takes the odd position: a span of 5 gives 3 and 2. splitCell() shrinks
        // the cell to the first part and leaves single cells in the freed positions, which
        // mergeCells() then joins into the second part.
        const int first = columns - columns / 2;
        table->splitCell(row, column, rows, first);
        table->mergeCells(row, column + first, rows, columns - first);
    } else {
        const int first = rows - rows / 2;
        table->splitCell(row, column, first, columns);
        table->mergeCells(row + first, column, rows - first, columns);
    }
}

} // namespace

QTextTable *currentTable(const QTextCursor &cursor)
{
    const QTextDocument *document = cursor.document();
    if (!document)
        return nullptr;
    if (QTextTable *table = cursor.currentTable())
        return table;
    if (!cursor.hasSelection())
        return nullptr;
    // A selection from outside takes a table whole and ends just beyond it.
    const int position = cursor.position();
    // A forward selection has the table just before its position, a backward one just after it, so
    // the probe goes to that side. The edge must then match exactly: a selection ending one
    // character further on finds no table.
    if (cursor.anchor() < position) {
        return outermostAt(tableAround(document, position - 1),
                           [position](QTextTable *t) { return t->lastPosition() + 1 == position; });
    }
    return outermostAt(tableAround(document, position + 1),
                       [position](QTextTable *t) { return t->firstPosition() - 1 == position; });
}

std::optional<CellRange> selectionBounds(const QTextCursor &cursor, const QTextTable *table)
{
    if (!table)
        return std::nullopt;
    if (cursor.hasComplexSelection() && cursor.currentTable() == table) {
        CellRange range;
        // Qt's order is first row, row count, first column, column count, unlike the order of the
        // fields in CellRange.
        cursor.selectedTableCells(&range.row, &range.rowSpan, &range.column, &range.columnSpan);
        if (range.rowSpan > 0 && range.columnSpan > 0)
            return range;
        return std::nullopt;
    }
    // Outside the table cellAt() gives an invalid cell. Both ends of the selection must lie in the
    // same cell, so text marked inside one cell counts as editing it.
    const QTextTableCell cell = table->cellAt(cursor.position());
    if (!cell.isValid() || table->cellAt(cursor.anchor()) != cell)
        return std::nullopt;
    return CellRange{cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
}

bool canMergeSelectedCells(const QTextCursor &cursor, const QTextTable *table)
{
    if (!table || !cursor.hasComplexSelection() || cursor.currentTable() != table)
        return false;
    const std::optional<CellRange> range = selectionBounds(cursor, table);
    if (!range)
        return false;
    QSet<int> distinct;
    for (int r = range->row; r < range->row + range->rowSpan; ++r) {
        for (int c = range->column; c < range->column + range->columnSpan; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid())
                return false;
            if (cell.row() < range->row || cell.column() < range->column
                || cell.row() + cell.rowSpan() > range->row + range->rowSpan
                || cell.column() + cell.columnSpan() > range->column + range->columnSpan)
                return false;
            // The positions of one merged cell share a first position and count once, so a range
            // filled by a single merged cell ends with one entry and is refused.
            distinct.insert(cell.firstPosition());
        }
    }
    return distinct.size() >= 2;
}

TableCommandState tableCommandState(const QTextCursor &cursor)
{
    TableCommandState state;
    QTextTable *table = currentTable(cursor);
    if (!table)
        return state;
    state.inTable = true;
    state.bounds = selectionBounds(cursor, table).has_value();
    state.merge = canMergeSelectedCells(cursor, table);
    const bool editedCell = !cursor.hasComplexSelection() && state.bounds;
    state.split = state.bounds && (state.merge || editedCell);
    return state;
}

bool insertRowBelow(QTextCursor &cursor)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    const int row = t->bounds.row + t->bounds.rowSpan;
    t->table->insertRows(row, 1);
    return true;
}

bool insertColumnRight(QTextCursor &cursor)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    t->table->insertColumns(t->bounds.column + t->bounds.columnSpan, 1);
    return true;
}

bool deleteSelectedRows(QTextCursor &cursor)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    QTextTable *table = t->table;
    if (t->bounds.rowSpan >= table->rows()) {
        deleteTable(cursor, table);
        return true;
    }
    // The block also takes in the rows that refreshGrid() adds and removes, so one undo restores
    // the table.
    cursor.beginEditBlock();
    // One row at a time: the span of a cell reaching over several deleted rows shrinks by each.
    for (int r = t->bounds.row + t->bounds.rowSpan - 1; r >= t->bounds.row; --r)
        removeRow(table, r);
    // If row 0 holds two cells and row 1 a single cell across both columns, deleting row 0 leaves
    // no cell starting in column 1, so that column goes too.
    deleteEmptyRowsAndColumns(table);
    placeIn(cursor, table, t->bounds.row, t->bounds.column);
    cursor.endEditBlock();
    return true;
}

bool deleteSelectedColumns(QTextCursor &cursor)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    QTextTable *table = t->table;
    if (t->bounds.columnSpan >= table->columns()) {
        deleteTable(cursor, table);
        return true;
    }
    cursor.beginEditBlock();
    // Right to left, so the numbers of the columns still to go stay valid: bounds over columns 1
    // and 2 remove 2, then 1.
    for (int c = t->bounds.column + t->bounds.columnSpan - 1; c >= t->bounds.column; --c)
        removeColumn(table, c);
    deleteEmptyRowsAndColumns(table);
    placeIn(cursor, table, t->bounds.row, t->bounds.column);
    cursor.endEditBlock();
    return true;
}

bool mergeSelectedCells(QTextCursor &cursor)
{
    QTextTable *table = currentTable(cursor);
    if (!canMergeSelectedCells(cursor, table))
        return false;
    const CellRange range = *selectionBounds(cursor, table);
    cursor.beginEditBlock();
    table->mergeCells(range.row, range.column, range.rowSpan, range.columnSpan);
    // Merging whole rows can empty one: in a table of two columns and three rows, merging rows 0
    // and 1 across both columns leaves no cell starting in row 1. That row is removed and the
    // merged cell's row span drops from 2 to 1.
    deleteEmptyRowsAndColumns(table);
    placeIn(cursor, table, range.row, range.column);
    cursor.endEditBlock();
    return true;
}

bool splitSelectedCells(QTextCursor &cursor, Qt::Orientation orientation)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    QTextTable *table = t->table;
    const bool vertical = orientation == Qt::Vertical;
    const QList<QTextTableCell> targets = cellsIn(table, t->bounds);
    if (targets.isEmpty())
        return false;
    // Cells one grid position wide (high) need a new column (row) beside them; the others are
    // merged cells that divide within their own span.
    QList<int> lines;   // columns (rows) holding a one-wide target, rightmost (lowest) first
    QSet<int> oneWide;  // the targets' first positions
    cursor.beginEditBlock();
    for (const QTextTableCell &cell : targets) {
        const int span = vertical ? cell.columnSpan() : cell.rowSpan();
        if (span > 1) {
            splitSpanned(table, cell, orientation);
        } else {
            const int line = vertical ? cell.column() : cell.row();
            if (!lines.contains(line))
                lines.append(line);
        }
    }
    std::sort(lines.begin(), lines.end(), std::greater<int>());
    for (const int line : lines) {
        // The one-wide targets in this line, by their position along the other axis.
        QList<QPair<int, int>> here;   // start and span along the other axis
        for (const QTextTableCell &cell : targets) {
            if ((vertical ? cell.columnSpan() : cell.rowSpan()) != 1 || (vertical ? cell.column() : cell.row()) != line)
                continue;
            here.append(vertical ? qMakePair(cell.row(), cell.rowSpan()) : qMakePair(cell.column(), cell.columnSpan()));
        }
        if (vertical)
            table->insertColumns(line + 1, 1);
        else
            table->insertRows(line + 1, 1);
        // Every cell that ended at the line takes the new one into its span, but the targets,
        // whose new halves join into one cell each.
        const int across = vertical ? table->rows() : table->columns();
        for (int i = 0; i < across;) {
            const QTextTableCell cell = vertical ? table->cellAt(i, line) : table->cellAt(line, i);
            const int start = vertical ? cell.row() : cell.column();
            const int span = vertical ? cell.rowSpan() : cell.columnSpan();
            // The last column or row the cell covers. A cell that crosses the line was already
            // widened by the insertion, so its end lies beyond the line and it is passed over.
            const int end = vertical ? cell.column() + cell.columnSpan() - 1 : cell.row() + cell.rowSpan() - 1;
            if (start != i || end != line) {
                i = qMax(i + 1, start + span);
                continue;
            }
            const bool isTarget = std::any_of(here.cbegin(), here.cend(), [&](const QPair<int, int> &p) {
                return p.first == start && p.second == span;
            });
            // In a 2 x 2 table, splitting cell (0, 0) vertically inserts column 1. Row 0 keeps the
            // new cell as the second half, while the cell at (1, 0) takes in its new neighbour and
            // spans 2 columns. A target three rows high gets three new cells beside it, joined
            // here into one.
            if (vertical) {
                if (isTarget)
                    table->mergeCells(start, line + 1, span, 1);
                else
                    table->mergeCells(start, cell.column(), span, cell.columnSpan() + 1);
            } else {
                if (isTarget)
                    table->mergeCells(line + 1, start, 1, span);
                else
                    table->mergeCells(cell.row(), start, cell.rowSpan() + 1, span);
            }
            i = start + span;
        }
    }
    placeIn(cursor, table, t->bounds.row, t->bounds.column);
    cursor.endEditBlock();
    return true;
}

bool setSelectedCellsAlignment(QTextCursor &cursor, CellVAlign alignment)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    cursor.beginEditBlock();
    for (const QTextTableCell &cell : cellsIn(t->table, t->bounds))
        setCellVerticalAlignment(t->table, cell.row(), cell.column(), alignment);
    cursor.endEditBlock();
    return true;
}

bool setSelectedCellsColor(QTextCursor &cursor, const QColor &color)
{
    const std::optional<Target> t = target(cursor);
    if (!t)
        return false;
    cursor.beginEditBlock();
    for (const QTextTableCell &cell : cellsIn(t->table, t->bounds))
        setCellColor(t->table, cell.row(), cell.column(), color);
    cursor.endEditBlock();
    return true;
}

bool setCurrentTableLook(QTextCursor &cursor, const TableLook &look)
{
    // Only a table is needed here, not bounds, so this also works when a selection from outside
    // has taken the table whole.
    QTextTable *table = currentTable(cursor);
    if (!table)
        return false;
    cursor.beginEditBlock();
    setTableLook(table, look);
    cursor.endEditBlock();
    return true;
}

void deleteEmptyRowsAndColumns(QTextTable *table)
{
    // Counting down keeps the numbers of the unchecked rows valid while rows go. The row count is
    // read anew on each pass, so the last remaining row is not removed. No edit block is opened
    // here; the commands above call this inside their own.
    for (int r = table->rows() - 1; r >= 0; --r)
        if (table->rows() > 1 && rowIsEmpty(table, r))
            removeRow(table, r);
    for (int c = table->columns() - 1; c >= 0; --c)
        if (table->columns() > 1 && columnIsEmpty(table, c))
            removeColumn(table, c);
}

} // namespace RichText
