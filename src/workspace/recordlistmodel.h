#pragma once

#include "data/moment.h"
#include "workspace/listmodelaccess.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>

#include <optional>

class Database;

enum class RecordListKind { Addresses, Passwords, Notes };

// One record of the address, password or note list, as the list query gives it. The record's
// texts (description, photo, note body, passwords) are never read: only whether they are there.
struct RecordListRow
{
    qint64 id = 0;
    QString ownerId;
    QString title;    // the address list: the custom title when that is chosen
    bool reminder = false; // Remind_Check "Y" (addresses)
    bool first = false;    // e-mail (addresses); user name, account ID or password (passwords)
    bool second = false;   // web address (addresses); location (passwords)
    bool hasBody = false;  // a note body (notes)
    std::optional<Moment> modified; // notes
    // False while reminder, first, second and hasBody are still to be read.
    bool cellsRead = true;
};

// The rows of the address, password or note list, in the design's columns: 0 title, 1 to 3 the
// kind's cells, 7 the ID (the note list: 1 the modified date, 2 the body mark, 3 the modified
// moment as the sort key). Empty rows follow the records until the view is full, at least one.
// Sorted by value: titles by the locale ignoring case, moments as moments; empty values last in
// both directions.
class RecordListModel : public WorkspaceListModel
{
    Q_OBJECT
public:
    enum Column { Title = 0, Id = 7, ColumnCount = 10 };
    enum AddressColumn { Email = 1, Web = 2, Details = 3 };
    enum PasswordColumn { Login = 1, Location = 2 };
    enum NoteColumn { Modified = 1, Body = 2, ModifiedKey = 3 };

    explicit RecordListModel(RecordListKind kind, QObject *parent = nullptr);

    RecordListKind kind() const { return m_kind; }

    // The list query of the kind (`Type` bound as '1').
    static QString selectSql(RecordListKind kind, bool customTitle);
    // The kind's small columns stored after its title and body, and the shown part of a contact's
    // custom title (`Type` bound as '1'), read from an index alone in the same ID order as
    // selectSql; empty for a kind that needs none.
    static QString indexedSql(RecordListKind kind);
    // Reads the kind's records in query order; fails with the database's error.
    static std::optional<QList<RecordListRow>> read(Database &db, RecordListKind kind, bool customTitle,
                                                    QString *error = nullptr);
    // What a read gives of each record: everything, what the sorts need (ID, owner, title, the
    // note's modified moment; cellsRead false), or the cells alone (no title).
    enum class ReadParts { All, SortKeys, Cells };
    // The same for the records with these IDs, or for all of them when `ids` is empty.
    static std::optional<QList<RecordListRow>> read(Database &db, RecordListKind kind, bool customTitle,
                                                    ReadParts parts, const QList<qint64> &ids,
                                                    QString *error = nullptr);

    // Replaces the records and sorts them by the current sort.
    void setRows(QList<RecordListRow> rows);
    // Reads and sets the records; false (and the rows left empty) when the read failed.
    bool refill(Database &db, bool customTitle, QString *error = nullptr);
    // The same in the same order, reading only what the sorts need: a row's cells are read when
    // it is first asked for, with the rows a view shows around it. `db` must stay open until
    // finishCells() or the next fill.
    bool refillByScreens(Database &db, bool customTitle, QString *error = nullptr);
    // Reads every cell still to be read and lets go of the database.
    void finishCells();
    bool cellsPending() const { return m_cellSource != nullptr; }
    int recordCount() const override { return int(m_entries.size()); }
    // A record row's record (row < recordCount()).
    const RecordListRow &recordAt(int row) const
    {
        ensureCells(row);
        return m_entries.at(row).row;
    }

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Column 0 by title; the note list also by column 3 (column 1 stands for it). Other columns
    // keep the order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The sort column by the design's numbers (0, or 3 for the note list's modified moment).
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // ListModelAccess. A click on the sorted header flips the direction; the note list keeps
    // the direction when it changes column; only the title (and the note list's date) sorts.
    int currentSortColumn() const override { return m_sortColumn; }
    Qt::SortOrder currentSortOrder() const override { return m_sortOrder; }
    void sortBy(int column, Qt::SortOrder order) override { sort(column, order); }
    std::optional<std::pair<int, Qt::SortOrder>> sortAfterHeaderClick(int section) const override;
    int sortedSection() const override;

    void setHeaderTexts(const QString &title, const QString &modified);

    std::optional<qint64> idAt(int row) const override;
    int rowOfId(qint64 id) const override;
    // Quick search: the first record after `selected` whose title starts with the text (locale
    // lower case), else the first from the top up to `selected`; -1 when none or the text is empty.
    int quickSearch(const QString &text, int selected) const;

private:
    // `ids`: how many IDs the statement binds after the type (0: all records).
    static QString listSql(RecordListKind kind, bool customTitle, ReadParts parts, qsizetype ids);
    static QString indexedSql(RecordListKind kind, qsizetype ids);

    struct Entry
    {
        RecordListRow row;
        std::optional<QCollatorSortKey> titleKey; // none for an empty title
    };
    // Sorts and indexes the rows by ID.
    void applySort();
    void sortEntries();
    void ensureCells(int row) const;
    // Reads the cells of the records with these IDs (of all without IDs) and marks them read.
    void readCells(const QList<qint64> &ids);

    RecordListKind m_kind;
    QList<Entry> m_entries;
    QHash<qint64, int> m_rowOfId;
    // Where the cells still to be read come from; null when every row's are read.
    Database *m_cellSource = nullptr;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_titleHeader = QStringLiteral("Title");
    QString m_modifiedHeader = QStringLiteral("Modified");
    QLocale m_locale;
};
