#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The two characters that join the lines of a multi-line field inside a cell: line feed, then
// carriage return. The delimited-text row writers split cells at it.
inline QString cellLineBreak() { return QStringLiteral("\n\r"); }

// A cell's UTF-8 bytes as text. QString::fromUtf8 drops a byte-order mark at the start, but inside
// a file it is a character of the cell.
QString cellFromUtf8(const char *data, qsizetype size);

// A delimited text file as read for the import: the header (the first line, its names made
// non-blank and unique) and the records. A record may hold fewer cells than the header has
// columns; the missing ones read as empty. There is always at least one column; a file with no
// line below its header has no record.
//
// The records are kept compact, about as many bytes as the file has: the cells of all rows lie
// end to end as UTF-8, each after its length, each row ended by a zero byte. A cell is decoded when
// it is asked for; reading rows in order, or a few rows near each other, is cheap. The rows lie in
// blocks of about BlockBytes, so an importer can give back the rows it has written.
class DelimitedTable
{
public:
    QStringList header;

    // Lines of the file below the header, and the line (from 1) on which a quoted field began
    // that was still open at the end of the file (0: none). The reader sets them.
    int linesBelowHeader = 0;
    int unclosedFieldLine = 0;

    int columnCount() const { return int(header.size()); }
    // Records read, given back or not.
    int rowCount() const { return m_rows; }
    QString cell(int row, int column) const;
    // The cells a record holds, without the padding to the header's width; none for a record
    // given back.
    QStringList row(int row) const;

    // Adds a record of these cells.
    void appendRow(const QStringList &cells);
    // The same in pieces, for the reader: the cells of a record in turn, then its end.
    void appendCell(const char *utf8, qsizetype size);
    void endRow();
    // Gives back the room kept for more records.
    void squeeze();

    // Gives back the memory of the records before `row` (whole blocks): they read as empty
    // afterwards. Rows are written in order, so an importer drops what it has written.
    void releaseRowsBefore(int row);
    // The first record still held (rowCount() when none is).
    int firstHeldRow() const;

    // Bytes held for the records, for the reader's memory bound.
    qsizetype heldBytes() const;

    // The reset state of the preview: one column named "Untitled" over one empty record.
    static DelimitedTable empty();
    // A table of these names and records.
    static DelimitedTable fromRows(QStringList header, const QList<QStringList> &rows);

    static constexpr qsizetype BlockBytes = 256 * 1024;

private:
    struct Block
    {
        QByteArray data;
        QList<quint32> marks; // where row firstRow + k * MarkEvery (k >= 1) begins in data
        int firstRow = 0;
    };
    // The block a row lies in; -1 for one given back or past the end.
    qsizetype blockOf(int row) const;
    // Where a row begins in its block's data; false for a row not held.
    bool rowStart(int row, qsizetype *block, qsizetype *at) const;
    Block &writeBlock();
    void closeBlock();

    static constexpr int MarkEvery = 16;
    QList<Block> m_blocks;
    int m_rows = 0;
    bool m_rowOpen = false;    // cells of the next record were appended
    bool m_blockFull = false;  // the next record starts a new block
    // The last row looked up: the next one is found from it.
    mutable int m_lastRow = -1;
    mutable qsizetype m_lastBlock = -1;
    mutable qsizetype m_lastStart = 0;
};
