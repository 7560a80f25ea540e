/*
 * Works out a list's column widths and row count, and turns a stored sort into usable values and
 * its direction back into text. The functions keep no state: each result comes from the arguments
 * alone. The width list is taken by value, so the caller's own list stays as it was.
 */
#include "workspace/listlayout.h"

#include <algorithm>

QList<int> fitListColumns(ListWidthRule rule, QList<int> widths, int lastColumn, int available, bool beginShown,
                          bool endShown)
{
    if (widths.isEmpty())
        return widths;
    lastColumn = std::min<int>(lastColumn, int(widths.size()) - 1);
    if (rule == ListWidthRule::Day && widths.size() > 3) {
        if (beginShown)
            widths[2] = std::max(widths[2], MinimumResizableWidth);
        if (endShown)
            widths[3] = std::max(widths[3], MinimumResizableWidth);
    } else if (rule == ListWidthRule::Notes && widths.size() > 1) {
        widths[1] = std::max(widths[1], MinimumResizableWidth);
    }
    int others = 0;
    for (int c = 1; c <= lastColumn; ++c)
        others += widths[c];
    int title = available - others;
    // Under Day, with 50, 80 and 80 in columns 1 to 3 and 240 available, the title is left 30; the
    // tie takes the missing 30 from column 3, giving 60, 50, 80 and 50.
    if (rule != ListWidthRule::Plain && title < MinimumTitleWidth) {
        const int shortfall = MinimumTitleWidth - title;
        int from = 1;
        if (rule == ListWidthRule::Day && widths.size() > 3)
            from = widths[2] > widths[3] ? 2 : 3;
        widths[from] = std::max(0, widths[from] - shortfall);
        title = MinimumTitleWidth;
    }
    widths[0] = std::max(0, title);
    return widths;
}

int listRowCount(int records, int viewportHeight, int rowHeight)
{
    const int fit = rowHeight > 0 ? std::max(0, viewportHeight) / rowHeight : 0;
    return std::max(records + 1, fit);
}

ListSort parseListSort(std::optional<int> column, const QString &direction, const QList<int> &allowed, int fallback)
{
    ListSort sort;
    // The stored direction is dropped along with an unknown column, so the fallback sorts
    // ascending.
    if (!column || !allowed.contains(*column))
        return {fallback, false};
    sort.column = *column;
    sort.descending = direction == QLatin1String("Descending");
    return sort;
}

QString sortDirectionText(bool descending)
{
    return descending ? QStringLiteral("Descending") : QStringLiteral("Ascending");
}
