#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

// What the shared list view asks of each workspace list's model beyond the item model: records
// against empty rows, the sort by the design's column numbers and the header-click rule.
class ListModelAccess
{
public:
    virtual ~ListModelAccess() = default;
    virtual int recordCount() const = 0;
    // At least this many rows; one empty row always follows the records.
    virtual void setMinimumRowCount(int rows) = 0;
    virtual std::optional<qint64> idAt(int row) const = 0;
    virtual int rowOfId(qint64 id) const = 0;
    // The sort column by the design's numbers and its direction.
    virtual int currentSortColumn() const = 0;
    virtual Qt::SortOrder currentSortOrder() const = 0;
    virtual void sortBy(int column, Qt::SortOrder order) = 0;
    // The sort a click on the header section gives; none when the section does not sort.
    virtual std::optional<std::pair<int, Qt::SortOrder>> sortAfterHeaderClick(int section) const = 0;
    // The header section that stands for the sort column (glyph, left alignment); -1 none.
    virtual int sortedSection() const = 0;
    // The records among rows [first, last) without a picture in column (ListRoles::Picture below
    // zero) where the model tells them without a data() call per row; none to ask data().
    virtual std::optional<QList<int>> recordsWithoutPicture(int column, int first, int last) const
    {
        Q_UNUSED(column);
        Q_UNUSED(first);
        Q_UNUSED(last);
        return std::nullopt;
    }
    // Rows [first, last) are about to be painted: a model that reads what rows show when first
    // asked reads theirs together.
    virtual void prepareRows(int first, int last) const
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
    }
};

// The rows every workspace list model shares: its records, then empty rows up to the minimum
// row count, at least one.
class WorkspaceListModel : public QAbstractTableModel, public ListModelAccess
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    void setMinimumRowCount(int rows) override;

protected:
    // Runs a reordering of the records and moves the views' selections with their records;
    // empty rows stay where they are.
    void reorder(const std::function<void()> &sortRecords);

private:
    int m_minimumRows = 0;
};
