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
// it is asked for; reading rows in order, or a few rows near each other, is cheap.
class DelimitedTable
{
public:
    QStringList header;

    // Lines of the file below the header, and the line (from 1) on which a quoted field began
    // that was still open at the end of the file (0: none). The reader sets them.
    int linesBelowHeader = 0;
    int unclosedFieldLine = 0;

    int columnCount() const { return int(header.size()); }
    int rowCount() const { return m_rows; }
    QString cell(int row, int column) const;
    // The cells a record holds, without the padding to the header's width.
    QStringList row(int row) const;

    // Adds a record of these cells.
    void appendRow(const QStringList &cells);
    // The same in pieces, for the reader: the cells of a record in turn, then its end.
    void appendCell(const char *utf8, qsizetype size);
    void endRow();
    // Gives back the room kept for more records.
    void squeeze()
    {
        m_data.squeeze();
        m_marks.squeeze();
    }

    // Bytes held for the records, for the reader's memory bound.
    qsizetype heldBytes() const { return m_data.capacity() + m_marks.capacity() * qsizetype(sizeof(qsizetype)); }

    // The reset state of the preview: one column named "Untitled" over one empty record.
    static DelimitedTable empty();
    // A table of these names and records.
    static DelimitedTable fromRows(QStringList header, const QList<QStringList> &rows);

private:
    // Where a row begins in m_data; none for a row past the end.
    qsizetype rowStart(int row) const;

    static constexpr int MarkEvery = 16;
    QByteArray m_data;
    QList<qsizetype> m_marks; // the start of row MarkEvery, 2 * MarkEvery, ...
    int m_rows = 0;
    // The last row looked up: the next one is found from it.
    mutable int m_lastRow = -1;
    mutable qsizetype m_lastStart = 0;
};
