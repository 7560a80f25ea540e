#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The two characters that join the lines of a multi-line field inside a cell: line feed, then
// carriage return. The delimited-text row writers split cells at it.
inline QString cellLineBreak() { return QStringLiteral("\n\r"); }

// A delimited text file as read for the import: the header (the first line, its names made
// non-blank and unique) and the records. A record may hold fewer cells than the header has
// columns; the missing ones read as empty. There is always at least one column and one record.
struct DelimitedTable
{
    QStringList header;
    QList<QStringList> rows;

    int columnCount() const { return int(header.size()); }
    int rowCount() const { return int(rows.size()); }
    QString cell(int row, int column) const
    {
        if (row < 0 || row >= rows.size() || column < 0)
            return {};
        const QStringList &cells = rows.at(row);
        return column < cells.size() ? cells.at(column) : QString();
    }
    // The reset state of the preview: one column named "Untitled" over one empty record.
    static DelimitedTable empty();
};
