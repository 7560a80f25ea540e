/*
 * Runs the table commands on a small numbered table and checks the shape and the texts they leave.
 * A fresh document is made before each test, makeTable() adds the table and empties the undo
 * history, and a cursor placed by row and column then goes to the command. Tests of undo keep the
 * stored bytes from before, undo, and compare; an undo stack that is empty afterwards proves the
 * number of steps. The cell texts give the original row and column, so a moved cell can be
 * recognised by what it says.
 */
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/tableediting.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace RichText;

// The table commands on a cursor: bounds, enabling, the shape each command leaves and the one
// undo step that gives back the stored bytes of before.
class TestTableEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the edits of another.
    void init();
    void caretInCell();
    void mergedCellBounds();
    void deletingEveryRowRemovesTable_data();
    void deletingEveryRowRemovesTable();
    void mergeDropsEmptyRowsAndColumns_data();
    void mergeDropsEmptyRowsAndColumns();
    void split_data();
    void split();
    void alignmentAndColourSkipCoveredPositions();
    void selectionFromOutside();
    void nestedTable();

private:
    QTextTable *makeTable(int rows, int columns);
    QTextCursor cellCursor(int row, int column) const;
    QTextCursor cellSelection(int row, int column, int lastRow, int lastColumn) const;
    // Serves as a snapshot for comparing before and after an undo. It covers spans, formats and
    // texts at once.
    QByteArray stored() const { return saveDocument(m_doc.get()); }
    int cellCount() const;

    std::unique_ptr<QTextDocument> m_doc;
    // The document owns the table. The pointer is valid only after makeTable(), and no longer once
    // the table is deleted or init() has replaced the document.
    QTextTable *m_table = nullptr;
};

void TestTableEditing::init()
{
    m_doc = std::make_unique<QTextDocument>();
    prepareDocument(m_doc.get());
    // Gives the document a paragraph in front of the table, which selectionFromOutside() needs as
    // a place to start.
    QTextCursor(m_doc.get()).insertText(QStringLiteral("before"));
}

QTextTable *TestTableEditing::makeTable(int rows, int columns)
{
    QTextCursor c(m_doc.get());
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    m_table = insertStandardTable(c, rows, columns);
    // Cell (2, 0) gets the text "20". After rows or columns are inserted or deleted, the text
    // tells which original cell now stands at a position, and a blank one must be new.
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col)
            m_table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1%2").arg(r).arg(col));
    // Building the table leaves undo steps of its own. Without this, isUndoAvailable() would still
    // be true after the command under test was undone.
    m_doc->clearUndoRedoStacks();
    return m_table;
}

QTextCursor TestTableEditing::cellCursor(int row, int column) const
{
    return m_table->cellAt(row, column).lastCursorPosition();
}

// The anchor stays in the first cell and the position goes to the last. Both ends only need to lie
// somewhere in their cells, as the commands work on whole cells.
QTextCursor TestTableEditing::cellSelection(int row, int column, int lastRow, int lastColumn) const
{
    QTextCursor c = m_table->cellAt(row, column).firstCursorPosition();
    c.setPosition(m_table->cellAt(lastRow, lastColumn).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    return c;
}

int TestTableEditing::cellCount() const
{
    // A position covered by a merged cell gives that cell, which reports its own upper left row
    // and column. Each cell is therefore counted once: three columns merged in a 3 x 3 table leave
    // 7.
    int n = 0;
    for (int r = 0; r < m_table->rows(); ++r)
        for (int c = 0; c < m_table->columns(); ++c)
            n += m_table->cellAt(r, c).row() == r && m_table->cellAt(r, c).column() == c;
    return n;
}

void TestTableEditing::caretInCell()
{
    makeTable(3, 3);
    QTextCursor c = cellCursor(1, 1);
    const TableCommandState state = tableCommandState(c);
    QVERIFY(state.inTable && state.bounds && state.split);
    // A single cell can be split but has nothing to merge with.
    QVERIFY(!state.merge);
    QCOMPARE(selectionBounds(c, m_table), (CellRange{1, 1, 1, 1}));

    // The new row goes in after row 1, so it is row 2 and blank, and the old row 2 with "20" moves
    // to 3. The column below works the same way: "02" moves from column 2 to 3.
    QVERIFY(insertRowBelow(c));
    QCOMPARE(m_table->rows(), 4);
    QCOMPARE(m_table->cellAt(2, 0).firstCursorPosition().block().text(), QString());
    QCOMPARE(m_table->cellAt(3, 0).firstCursorPosition().block().text(), QStringLiteral("20"));
    QVERIFY(insertColumnRight(c));
    QCOMPARE(m_table->columns(), 4);
    QCOMPARE(m_table->cellAt(0, 3).firstCursorPosition().block().text(), QStringLiteral("02"));

    c = cellCursor(1, 1);
    QVERIFY(deleteSelectedRows(c));
    QCOMPARE(m_table->rows(), 3);
    // With the original row 1 gone, the blank row inserted before moves up into its place.
    QCOMPARE(m_table->cellAt(1, 0).firstCursorPosition().block().text(), QString());
    // Column 2 is the blank one inserted above, so deleting it brings "02" back to where it
    // started.
    c = cellCursor(0, 2);
    QVERIFY(deleteSelectedColumns(c));
    QCOMPARE(m_table->columns(), 3);
    QCOMPARE(m_table->cellAt(0, 2).firstCursorPosition().block().text(), QStringLiteral("02"));
}

void TestTableEditing::mergedCellBounds()
{
    makeTable(3, 2);
    m_table->mergeCells(0, 0, 2, 1);
    QTextCursor c = cellCursor(0, 0);
    QCOMPARE(selectionBounds(c, m_table), (CellRange{0, 0, 2, 1}));
    // Below means below the whole span. The merged cell covers rows 0 and 1, so the new row is row
    // 2, and the merged cell does not grow into it.
    QVERIFY(insertRowBelow(c));
    QCOMPARE(m_table->rows(), 4);
    QCOMPARE(m_table->cellAt(3, 0).firstCursorPosition().block().text(), QStringLiteral("20"));
    QCOMPARE(m_table->cellAt(2, 1).firstCursorPosition().block().text(), QString());

    c = cellCursor(0, 0);
    // Deletes both rows that the merged cell covers: 4 - 2 = 2. The blank row and the one with
    // "20" remain.
    QVERIFY(deleteSelectedRows(c));
    QCOMPARE(m_table->rows(), 2);
    QCOMPARE(m_table->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("20"));
}

void TestTableEditing::deletingEveryRowRemovesTable_data()
{
    QTest::addColumn<bool>("rows");
    QTest::newRow("rows of a one-row table") << true;
    QTest::newRow("columns of a one-column table") << false;
}

void TestTableEditing::deletingEveryRowRemovesTable()
{
    QFETCH(bool, rows);
    // The table is one line thick in the direction being deleted, so a caret in one cell already
    // covers every row or every column.
    makeTable(rows ? 1 : 3, rows ? 3 : 1);
    const QByteArray before = stored();
    QTextCursor c = cellCursor(0, 0);
    QVERIFY(rows ? deleteSelectedRows(c) : deleteSelectedColumns(c));
    QVERIFY(!c.currentTable());
    // The frame itself must be gone. A table without rows left in the document would still show up
    // as a child frame.
    QVERIFY(m_doc->rootFrame()->childFrames().isEmpty());
    m_doc->undo();
    QCOMPARE(stored(), before);
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestTableEditing::mergeDropsEmptyRowsAndColumns_data()
{
    QTest::addColumn<CellRange>("range");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cells");
    QTest::newRow("row 1") << CellRange{0, 0, 1, 3} << 3 << 3 << 7;
    // The merged cell takes 2 x 3 positions, and no cell begins in its second row any more, so
    // that row is dropped. What stays is the merged cell and the three cells below it.
    QTest::newRow("two whole rows") << CellRange{0, 0, 2, 3} << 2 << 3 << 4;
    QTest::newRow("two whole columns") << CellRange{0, 1, 3, 2} << 3 << 2 << 4;
    QTest::newRow("whole table") << CellRange{0, 0, 3, 3} << 1 << 1 << 1;
    // Nothing is dropped, since other cells still begin in each row and column: 9 - 4 + 1 = 6
    // cells.
    QTest::newRow("a block inside") << CellRange{1, 1, 2, 2} << 3 << 3 << 6;
}

void TestTableEditing::mergeDropsEmptyRowsAndColumns()
{
    QFETCH(CellRange, range);
    makeTable(3, 3);
    const QByteArray before = stored();
    // The range holds a start and a span, while the selection needs the last cell: {1, 1, 2, 2}
    // ends at row 1 + 2 - 1 = 2, and likewise for the column.
    QTextCursor c = cellSelection(range.row, range.column, range.row + range.rowSpan - 1,
                                  range.column + range.columnSpan - 1);
    QVERIFY(tableCommandState(c).merge);
    QVERIFY(mergeSelectedCells(c));
    QTEST(m_table->rows(), "rows");
    QTEST(m_table->columns(), "columns");
    QTEST(cellCount(), "cells");
    // The text of the upper left cell comes first in the merged one, followed by whatever the
    // other cells held.
    QVERIFY(m_table->cellAt(range.row, range.column).firstCursorPosition().block().text().startsWith(
        QStringLiteral("%1%2").arg(range.row).arg(range.column)));
    m_doc->undo();
    QCOMPARE(stored(), before);
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestTableEditing::split_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("mergedFirst");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("cells");
    // An unmerged cell gains a column (row) beside it; its neighbours span it.
    QTest::newRow("vertically") << true << false << 3 << 4 << 10;
    QTest::newRow("horizontally") << false << false << 4 << 3 << 10;
    // A merged cell divides within its own span.
    QTest::newRow("merged, vertically") << true << true << 3 << 3 << 9;
    QTest::newRow("merged, horizontally") << false << true << 3 << 3 << 9;
}

void TestTableEditing::split()
{
    QFETCH(bool, vertical);
    QFETCH(bool, mergedFirst);
    makeTable(3, 3);
    // The merge runs across the direction of the split and covers (1, 1), so the caret placed
    // there lands in the merged cell. It has to be cleared from the undo history like the table
    // itself.
    if (mergedFirst) {
        if (vertical)
            m_table->mergeCells(1, 0, 1, 2);
        else
            m_table->mergeCells(0, 1, 2, 1);
        m_doc->clearUndoRedoStacks();
    }
    const QByteArray before = stored();
    QTextCursor c = cellCursor(1, 1);
    // A merged cell begins at column 0 or row 0 and not at 1, so the start is read before the
    // split changes the table.
    const int row = vertical ? 1 : m_table->cellAt(1, 1).row();
    const int column = vertical ? m_table->cellAt(1, 1).column() : 1;
    QVERIFY(splitSelectedCells(c, vertical ? Qt::Vertical : Qt::Horizontal));
    QTEST(m_table->rows(), "rows");
    QTEST(m_table->columns(), "columns");
    QTEST(cellCount(), "cells");
    const QTextTableCell first = m_table->cellAt(row, column);
    // The second part begins where the span of the first ends, which holds both for a new line and
    // for a cell divided within its old span.
    const QTextTableCell second = vertical ? m_table->cellAt(row, first.column() + first.columnSpan())
                                           : m_table->cellAt(first.row() + first.rowSpan(), column);
    QVERIFY(first != second);
    if (!mergedFirst) {
        // The neighbours across keep their look by spanning the new line.
        QCOMPARE(vertical ? m_table->cellAt(0, 1).columnSpan() : m_table->cellAt(1, 0).rowSpan(), 2);
    }
    m_doc->undo();
    QCOMPARE(stored(), before);
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestTableEditing::alignmentAndColourSkipCoveredPositions()
{
    makeTable(3, 3);
    m_table->mergeCells(0, 1, 2, 2);
    m_doc->clearUndoRedoStacks();
    const QByteArray before = stored();
    QTextCursor c = cellSelection(0, 0, 1, 1);
    // The selection ends at (1, 1), which belongs to the merged cell over columns 1 and 2. The
    // bounds grow to take in that whole cell, so they are three columns wide.
    QCOMPARE(selectionBounds(c, m_table), (CellRange{0, 0, 2, 3}));
    QVERIFY(setSelectedCellsColor(c, Qt::red));
    QCOMPARE(cellColor(m_table, 0, 0), QColor(Qt::red));
    QCOMPARE(cellColor(m_table, 0, 1), QColor(Qt::red));
    QCOMPARE(cellColor(m_table, 1, 0), QColor(Qt::red));
    QVERIFY(!cellColor(m_table, 2, 0).isValid());
    QVERIFY(setSelectedCellsAlignment(c, CellVAlign::Bottom));
    QCOMPARE(cellVerticalAlignment(m_table, 1, 0), CellVAlign::Bottom);
    QCOMPARE(cellVerticalAlignment(m_table, 0, 1), CellVAlign::Bottom);
    // Alignment and colour are one undo step each. The first undo takes back only the alignment,
    // and the colour is still there.
    m_doc->undo();
    QCOMPARE(cellVerticalAlignment(m_table, 0, 1), CellVAlign::Default);
    QCOMPARE(cellColor(m_table, 0, 1), QColor(Qt::red));
    m_doc->undo();
    QCOMPARE(stored(), before);
    QVERIFY(!m_doc->isUndoAvailable());
}

void TestTableEditing::selectionFromOutside()
{
    makeTable(2, 2);
    QTextCursor c(m_doc.get());
    c.setPosition(2);
    // The anchor is in the paragraph "before" and the position in the last cell. The table is
    // found, but there is no range of cells, so commands that need one refuse, while the look of
    // the table as a whole can still be set.
    c.setPosition(m_table->cellAt(1, 1).firstPosition(), QTextCursor::KeepAnchor);
    QCOMPARE(currentTable(c), m_table);
    const TableCommandState state = tableCommandState(c);
    QVERIFY(state.inTable);
    QVERIFY(!state.bounds && !state.merge && !state.split);
    QVERIFY(!insertRowBelow(c));
    QVERIFY(setCurrentTableLook(c, TableLook{}));

    QTextCursor outside(m_doc.get());
    QCOMPARE(tableCommandState(outside).inTable, false);
}

void TestTableEditing::nestedTable()
{
    makeTable(2, 2);
    QTextCursor c = cellCursor(1, 1);
    QTextTable *inner = insertStandardTable(c, 2, 3);
    QCOMPARE(inner->parentFrame(), m_table);
    // Inserting the table moves the cursor into it, so the next commands work on the inner table
    // and leave the outer one's columns alone.
    QCOMPARE(currentTable(c), inner);
    QVERIFY(insertColumnRight(c));
    QCOMPARE(inner->columns(), 4);
    QCOMPARE(m_table->columns(), 2);
    // Every row of the inner table: the inner table goes, the outer stays.
    QTextCursor all = inner->cellAt(0, 0).firstCursorPosition();
    // A single column is selected, but it reaches both rows. That is enough for the command to
    // take in every row and remove the inner table.
    all.setPosition(inner->cellAt(1, 0).firstPosition(), QTextCursor::KeepAnchor);
    QVERIFY(deleteSelectedRows(all));
    QCOMPARE(m_table->rows(), 2);
    QVERIFY(m_table->childFrames().isEmpty());
}

QTEST_MAIN(TestTableEditing)
#include "tst_tableediting.moc"
