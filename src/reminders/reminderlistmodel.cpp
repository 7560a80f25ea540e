/*
 * Holds the listed reminders at the front of a table and pads it with blank rows up to a minimum,
 * so the row count is the larger of the two numbers. Adding, removing and changing the minimum
 * each work out first whether that count changes. If it does, rows are inserted or removed; if
 * not, the view hears at most that the contents of existing rows changed. Removing shifts later
 * reminders up, so an id finds a reminder again where a kept row number may not.
 */
#include "reminders/reminderlistmodel.h"
#include "controls/core/plaintooltip.h"

#include <algorithm>

int ReminderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(reminderCount(), m_minimumRows);
}

int ReminderListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant ReminderListModel::data(const QModelIndex &index, int role) const
{
    // Turns away blank padding rows and also an invalid index, whose row is -1, before m_items is
    // read.
    if (!isListed(index.row()))
        return {};
    const ListedReminder &item = m_items.at(index.row());
    if (role == IdRole)
        return item.id;
    if (index.column() == TitleColumn && role == Qt::DisplayRole)
        return item.title;
    if (index.column() == TitleColumn && role == Qt::ToolTipRole)
        return plainToolTip(item.title);
    if (index.column() == PictureColumn && role == Qt::DecorationRole && !m_picture.isNull())
        return m_picture;
    return {};
}

Qt::ItemFlags ReminderListModel::flags(const QModelIndex &index) const
{
    if (!isListed(index.row()))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ReminderListModel::setMinimumRows(int rows)
{
    rows = std::max(rows, 0);
    // Taken before m_minimumRows changes, because rowCount() depends on it. With 3 reminders,
    // going from 5 rows to 8 inserts 5 to 7; going from 5 to 2 removes only 3 and 4.
    const int oldRows = rowCount();
    const int newRows = std::max(reminderCount(), rows);
    // Inserts and removes blank rows only, so a view keeps its selection.
    if (newRows > oldRows) {
        beginInsertRows({}, oldRows, newRows - 1);
        m_minimumRows = rows;
        endInsertRows();
    } else if (newRows < oldRows) {
        beginRemoveRows({}, newRows, oldRows - 1);
        m_minimumRows = rows;
        endRemoveRows();
    } else {
        // Stored although no row changes: with 6 reminders a minimum of 4 shows nothing yet, but
        // removeReminder later stops dropping rows at 4.
        m_minimumRows = rows;
    }
}

int ReminderListModel::rowOf(qint64 id) const
{
    for (int i = 0; i < reminderCount(); ++i) {
        if (m_items.at(i).id == id)
            return i;
    }
    return -1;
}

QList<qint64> ReminderListModel::ids() const
{
    QList<qint64> out;
    for (const ListedReminder &item : m_items)
        out.append(item.id);
    return out;
}

void ReminderListModel::append(const QList<ListedReminder> &reminders)
{
    if (reminders.isEmpty())
        return;
    // With 2 reminders in 5 rows, adding 4 gives first 2 and last 5: row 5 is inserted, and rows 2
    // to 4 are announced as changed.
    const int oldRows = rowCount();
    const int first = reminderCount();
    const int last = first + int(reminders.size()) - 1;
    // Rows that were blank become listed; rows beyond the old count are added.
    if (last >= oldRows) {
        beginInsertRows({}, oldRows, last);
        m_items.append(reminders);
        endInsertRows();
        if (first < oldRows)
            emit dataChanged(index(first, 0), index(oldRows - 1, 1));
    } else {
        m_items.append(reminders);
        emit dataChanged(index(first, 0), index(last, 1));
    }
}

void ReminderListModel::setTitle(int row, const QString &title)
{
    if (!isListed(row))
        return;
    m_items[row].title = title;
    emit dataChanged(index(row, 0), index(row, 1));
}

int ReminderListModel::removeReminder(int row, int selectedRow)
{
    if (!isListed(row))
        return selectedRow;
    // Decided before the removal. At or below the minimum the row count stays, so the later
    // reminders move up and a blank row appears at the end.
    const bool dropsRow = reminderCount() > m_minimumRows;
    if (dropsRow) {
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
    } else {
        m_items.removeAt(row);
        emit dataChanged(index(row, 0), index(rowCount() - 1, 1));
    }
    if (m_items.isEmpty())
        return -1;
    int next = selectedRow;
    if (row < selectedRow)
        next = selectedRow - 1;
    // With 3 reminders and row 2 selected, removing row 0 gives 1, and removing row 2 itself also
    // gives 1, the new last row. A selection of -1 becomes 0.
    return std::clamp(next, 0, reminderCount() - 1);
}

ReminderPosition reminderPosition(int selectedRow, int count)
{
    if (count <= 0)
        return {0, 0};
    // The row counts from 0 and the shown number from 1; no selection (-1) among 3 reminders shows
    // as 1 of 3.
    return {std::clamp(selectedRow, 0, count - 1) + 1, count};
}
