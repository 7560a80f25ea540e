#pragma once

#include <QList>
#include <QString>

#include <optional>

// How a list's title column shares the width with the others.
enum class ListWidthRule {
    Plain, // the address and password lists
    Day,   // begin and end (columns 2 and 3) at least 20 while shown; the title at least 60
    Notes, // the modified column (1) at least 20; the title at least 60
};

inline constexpr int MinimumTitleWidth = 60;
inline constexpr int MinimumResizableWidth = 20;

// The widths after a resize of the list or of a column: column 0 takes what columns 1 to
// `lastColumn` leave of `available`; a title under 60 takes its shortfall from the wider of
// begin and end (end on a tie) or from the note list's column 1. Hidden columns have width 0.
QList<int> fitListColumns(ListWidthRule rule, QList<int> widths, int lastColumn, int available,
                          bool beginShown = true, bool endShown = true);

// The rows a list shows: the records, at least one empty row after them, and empty rows down to
// the bottom of the visible area.
int listRowCount(int records, int viewportHeight, int rowHeight);

// A stored sort: the design's column number and the direction ("Descending", anything else
// ascending). A missing or unknown column gives the list's default.
struct ListSort
{
    int column = 0;
    bool descending = false;
    bool operator==(const ListSort &) const = default;
};
ListSort parseListSort(std::optional<int> column, const QString &direction, const QList<int> &allowed, int fallback);
QString sortDirectionText(bool descending);
