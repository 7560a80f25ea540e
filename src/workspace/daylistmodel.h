#pragma once

#include "workspace/dayentries.h"
#include "workspace/listmodelaccess.h"
#include "workspace/listroles.h"

#include <QAbstractTableModel>

#include <limits>
#include <optional>

// The day list's rows. Columns: 0 title, 1 recurring mark, 2 begin, 3 end, 4 priority,
// 5 completion, 6 description mark, 7 ID, 8 and 9 the begin and end as sort keys. The cells'
// pictures are list picture numbers (ListRoles::Picture); the raw flags come under FlagRole.
// Empty rows follow the appointments until the view is full, at least one.
class DayListModel : public WorkspaceListModel
{
    Q_OBJECT
public:
    enum Column { Title, Recurring, Begin, End, Priority, Completion, Description, Id, BeginKey, EndKey, ColumnCount };
    enum Role {
        SortRole = ListRoles::Sort, // what a column sorts by (moments for the times)
        FlagRole = ListRoles::Flag, // reminder (0), recurring (1), description (6): bool; priority (4): text; completion (5): number
        IdRole = ListRoles::Id,     // the row's ID, every column
    };

    explicit DayListModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Columns 2 and 3 sort by their moments (as 8 and 9 do, and count as 8 and 9); titles by the
    // locale ignoring case with empty titles last; equal values keep the fill order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Replaces the rows and sorts them by the current sort (none until sort() is called).
    void setEntries(QList<DayEntry> entries);
    // The same for the occurrences a kept reader listed on day: their texts are made when shown.
    void setListing(DayListing listing, QDate day, const DayViewOptions &options);
    // The rows in their order.
    const QList<DayEntry> &entries() const;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // ListModelAccess
    int recordCount() const override { return int(m_listing.rows.size()); }
    std::optional<qint64> idAt(int row) const override;
    int currentSortColumn() const override { return m_sortColumn; }
    Qt::SortOrder currentSortOrder() const override { return m_sortOrder; }
    void sortBy(int column, Qt::SortOrder order) override { sort(column, order); }
    // Title, begin, end, priority and completion sort; the sorted header flips, another starts
    // ascending.
    std::optional<std::pair<int, Qt::SortOrder>> sortAfterHeaderClick(int section) const override;
    int sortedSection() const override;
    // The one-time appointments' rows for the recurring mark's column.
    std::optional<QList<int>> recordsWithoutPicture(int column, int first, int last) const override;
    // Reads the texts of the appointments among the rows in one read.
    void prepareRows(int first, int last) const override;

    // The header texts of the language: "Title", "Begin", "Tasks List Due".
    void setHeaderTexts(const QString &title, const QString &begin, const QString &end);

    int rowOfId(qint64 id) const override;

private:
    struct GivenTexts
    {
        QString begin;
        QString end;
    };
    // The record's texts; the caller has read them (readTextsNear, readAllTexts).
    const DayShown &shown(const DayListRow &row) const { return m_listing.shownOf(row); }
    // Reads the texts of the appointments at and after a row not read yet, in one read: a view
    // asks for the rows it shows one by one.
    void readTextsNear(int row) const;
    void readAllTexts() const;
    QString beginText(const DayListRow &row) const;
    QString endText(const DayListRow &row) const;
    DayEntry entryOf(const DayListRow &row) const;
    QVariant sortValue(const DayListRow &row, int column) const;
    void applySort();

    // The rows with their records' texts; setEntries' entries are single appointments here,
    // their given texts by the same position.
    mutable DayListing m_listing;
    QList<GivenTexts> m_givenTexts;
    DayTimeTexts m_times;
    static constexpr qint64 NoDay = std::numeric_limits<qint64>::min();
    qint64 m_dayStart = NoDay; // the listed day's first moment, for the sort by moments
    mutable std::optional<QList<DayEntry>> m_entries; // made when asked
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_headers[3] = {QStringLiteral("Title"), QStringLiteral("Begin"), QStringLiteral("Tasks List Due")};
};

// The row to select after the day list was filled again: the row of the ID a save announced,
// else of the ID that was selected, else the row that was selected (its predecessor when the
// list became shorter, as after a delete); -1 for an empty list.
int rowAfterRefill(const DayListModel &model, std::optional<qint64> announcedId, std::optional<qint64> selectedId,
                   int previousRow);
