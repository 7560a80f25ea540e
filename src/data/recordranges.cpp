/*
 * Reads appointments, contacts, passwords, notes and folders from an open database into lists of
 * whole records. Each reader queries rows, turns them into its own record type, puts them in their
 * final order in memory and returns them in a ReadResult. A failure at any step discards what was
 * collected so far and leaves its message both in the result and in the database's last error, the
 * one state the readers share. Notes are built on the folder reader, so a note names only folders
 * which that reader also returns; passwords pass through the vault one row at a time.
 */
#include "data/recordranges.h"

#include "data/appointmentqueries.h"
#include "data/importrules.h"
#include "shell/texts.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

template <typename T>
ReadResult<T> failed(Database &db, const QString &error)
{
    // An empty message is replaced by a general text, so a failure has something to show even when
    // the database gave no reason.
    const QString text = error.isEmpty() ? uiText("Database read error message", "The database could not be read.") : error;
    db.setLastError(text);
    return ReadResult<T>::failure(text);
}

// The lists' default order: title without regard to case, then ID.
template <typename T, typename TitleOf>
void sortByTitle(QList<T> &rows, TitleOf titleOf)
{
    // The C locale's collator compares code points whatever its case setting: the folded titles
    // stand in for it there.
    const bool plain = QLocale().language() == QLocale::C;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<std::pair<QCollatorSortKey, qsizetype>> keys;
    QList<std::pair<QString, qsizetype>> folded;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString title = titleOf(rows.at(i));
        // Only one of the two lists is filled in a run, so one of the sorts and one of the loops
        // that move the rows below work on an empty list.
        if (plain)
            folded.append({title.toCaseFolded(), i});
        else
            keys.append({collator.sortKey(title), i});
    }
    // Ties keep the rows' order: ascending IDs.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    std::stable_sort(folded.begin(), folded.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<T> sorted;
    sorted.reserve(rows.size());
    // Each key carries its row's old position, and each position occurs once, so no row is moved
    // from twice. Titles "b", "a", "c" give the positions 1, 0, 2 after sorting, and the rows are
    // taken in that order.
    for (const auto &key : keys)
        sorted.append(std::move(rows[key.second]));
    for (const auto &key : folded)
        sorted.append(std::move(rows[key.second]));
    rows = std::move(sorted);
}

const char *treeTable(RecordKind kind) { return kind == RecordKind::Password ? "Passwords" : "Notes"; }

} // namespace

namespace RecordRanges {

ReadResult<RangeRead<Row>> appointments(Database &db, QDate first, QDate last)
{
    using Result = RangeRead<Row>;
    // An invalid or reversed range is an empty success, not a failure: no query runs and nothing
    // is counted as unreadable.
    if (!first.isValid() || !last.isValid() || last < first)
        return Result();
    Cursor c = queryDayRange(db, serialDayOf(first), serialDayOf(last));
    if (!c.isValid())
        return failed<Result>(db, db.lastError());
    Result out;
    QList<std::pair<Moment, Row>> dated;
    while (c.next()) {
        Row row = c.row();
        // A row the day query returns may still have a begin that does not convert to a moment; it
        // has no place in the order, so it is counted instead of listed.
        const std::optional<Moment> begin = row.optionalMoment(QStringLiteral("B_Date"));
        if (!begin) {
            ++out.unreadable;
            continue;
        }
        dated.append({*begin, std::move(row)});
    }
    // The loop also ends when reading breaks off, so the error must be checked before the rows
    // collected so far count as complete.
    if (c.hasError())
        return failed<Result>(db, c.errorText());
    // Rows without a begin that reads as a number are on no day: the day query never meets them.
    Cursor damaged = db.select(QStringLiteral("SELECT COUNT(*) AS n FROM Tasks WHERE typeof(B_Date) NOT IN ('integer', 'real')"));
    // COUNT(*) without grouping gives exactly one row, so a missing row here means the read
    // failed. Which object holds the message depends on whether the query started at all.
    if (!damaged.isValid() || !damaged.next())
        return failed<Result>(db, damaged.isValid() ? damaged.errorText() : db.lastError());
    out.unreadable += int(damaged.integer(QStringLiteral("n")));
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.id() < b.second.id();
    });
    out.rows.reserve(dated.size());
    for (auto &entry : dated)
        out.rows.append(std::move(entry.second));
    return out;
}

ReadResult<RangeRead<ContactRow>> contacts(Database &db, bool customTitles)
{
    using Result = RangeRead<ContactRow>;
    ReadResult<QList<StoredRow>> records =
        db.readStoredRows(QStringLiteral("SELECT * FROM AddressBook WHERE Type = ? ORDER BY ID"), {QStringLiteral("1")});
    if (records.failed())
        return failed<Result>(db, records.error());
    // The owner index's order: each record's fields arrive together, in RNo order.
    ReadResult<QList<StoredRow>> fields =
        db.readStoredRows(QStringLiteral("SELECT * FROM AddressBookFields ORDER BY OwnerID, RNo"));
    if (fields.failed())
        return failed<Result>(db, fields.error());
    QList<StoredRow> contactRows = std::move(records).value();
    QList<StoredRow> fieldRows = std::move(fields).value();
    Result out;
    out.rows.reserve(contactRows.size());
    QHash<qint64, qsizetype> byId;
    byId.reserve(contactRows.size());
    for (StoredRow &row : contactRows) {
        const std::optional<qint64> id = row.optionalInteger(QStringLiteral("ID"));
        if (!id) {
            ++out.unreadable;
            continue;
        }
        // The position is taken before the append, so it is the index the contact is about to get.
        // A contact without a readable ID never enters the map, and its fields are dropped with
        // it.
        byId.insert(*id, out.rows.size());
        out.rows.append({std::move(row), {}});
    }
    // OwnerID holds the record's ID as its own text; any other text belongs to no record.
    const int ownerColumn = fieldRows.isEmpty() ? -1 : fieldRows.first().columnOf(QStringLiteral("OwnerID"));
    // Each field's record, found once per run of one owner; then each record's list sized once.
    std::vector<qsizetype> ownerOf(static_cast<std::size_t>(fieldRows.size()), -1);
    std::vector<int> counts(static_cast<std::size_t>(out.rows.size()), 0);
    qsizetype current = -1;
    std::optional<qint64> currentOwner;
    // Relies on the query's order by owner, which makes a lookup necessary only when the owner
    // changes. With contact 7 at position 0 and no contact 9, fields owned by 7, 7, 9 give ownerOf
    // 0, 0, -1 and counts[0] = 2.
    for (qsizetype i = 0; i < fieldRows.size(); ++i) {
        const std::optional<qint64> owner = fieldRows.at(i).exactInteger(ownerColumn);
        if (i == 0 || owner != currentOwner) {
            currentOwner = owner;
            const auto found = owner ? byId.constFind(*owner) : byId.cend();
            current = found == byId.cend() ? -1 : *found;
        }
        ownerOf[size_t(i)] = current;
        if (current >= 0)
            ++counts[size_t(current)];
    }
    for (qsizetype i = 0; i < out.rows.size(); ++i) {
        if (counts[size_t(i)] > 0)
            out.rows[i].fields.reserve(counts[size_t(i)]);
    }
    // This must run before the sort by title, because ownerOf holds positions in the unsorted
    // list. Fields marked -1 are left out and not counted as unreadable.
    for (qsizetype i = 0; i < fieldRows.size(); ++i) {
        if (ownerOf[size_t(i)] >= 0)
            out.rows[ownerOf[size_t(i)]].fields.append(std::move(fieldRows[i]));
    }
    const QString title = customTitles ? QStringLiteral("CustomTitle") : QStringLiteral("Title");
    sortByTitle(out.rows, [&](const ContactRow &r) { return r.row.text(title); });
    return out;
}

ReadResult<RangeRead<PasswordRow>> passwords(Database &db, const PasswordVault &vault)
{
    using Result = RangeRead<PasswordRow>;
    ReadResult<QList<Row>> read =
        db.readRows(QStringLiteral("SELECT * FROM Passwords WHERE Type = ? ORDER BY ID"), {QStringLiteral("1")});
    if (read.failed())
        return failed<Result>(db, read.error());
    Result out;
    out.rows.reserve(read->size());
    for (const Row &row : *read) {
        PasswordRow r;
        r.row = row;
        // A value that cannot be revealed does not fail the read: the row stays in the list with
        // its status and an empty password.
        const PasswordVault::Revealed revealed = vault.reveal(r.row.text(QStringLiteral("Passwords")));
        r.status = revealed.status;
        r.password = revealed.text;
        out.rows.append(std::move(r));
    }
    sortByTitle(out.rows, [](const PasswordRow &r) { return r.row.text(QStringLiteral("Title")); });
    return out;
}

ReadResult<QList<FolderRow>> folders(Database &db, RecordKind kind)
{
    using Result = QList<FolderRow>;
    // A table name cannot be a bound parameter, so it is put into the text; it comes from the two
    // fixed names in treeTable, never from data.
    Cursor c = db.select(QStringLiteral("SELECT ID, OwnerID, Title, State FROM \"%1\" WHERE Type = ? ORDER BY ID")
                             .arg(QLatin1String(treeTable(kind))),
                         {QStringLiteral("0")});
    if (!c.isValid())
        return failed<Result>(db, db.lastError());
    Result out;
    while (c.next()) {
        if (c.isNull(QStringLiteral("ID")))
            continue;
        out.append({c.id(), c.text(QStringLiteral("Title")), folderIdOf(c.text(QStringLiteral("OwnerID"))),
                    c.text(QStringLiteral("State")) == QLatin1String("1")});
    }
    if (c.hasError())
        return failed<Result>(db, c.errorText());
    // The walks below follow this copy of the stored parents, so resetting one folder's parent
    // does not change the result for folders handled later.
    QHash<qint64, std::optional<qint64>> parents;
    for (const FolderRow &f : out)
        parents.insert(f.id, f.parentId);
    for (FolderRow &f : out) {
        // A parent that is gone, or a walk up that meets a folder again, ends at the top level.
        QSet<qint64> seen{f.id};
        std::optional<qint64> up = f.parentId;
        // Every step adds a new ID to seen, so the walk ends even in a cycle. If 1 is in 2 and 2
        // is in 1, the walk from 1 visits 2, meets 1 again and puts 1 at the top level; the walk
        // from 2 does the same for 2.
        while (up) {
            const auto found = parents.constFind(*up);
            if (found == parents.cend() || seen.contains(*up)) {
                f.parentId.reset();
                break;
            }
            seen.insert(*up);
            up = *found;
        }
    }
    sortByTitle(out, [](const FolderRow &f) { return f.title; });
    return out;
}

ReadResult<RangeRead<FiledRow>> notes(Database &db)
{
    using Result = RangeRead<FiledRow>;
    ReadResult<QList<FolderRow>> tree = folders(db, RecordKind::Note);
    // The folder reader has already set the database's last error, so its failure is passed on
    // directly.
    if (tree.failed())
        return ReadResult<Result>::failure(tree.error());
    QSet<qint64> known;
    for (const FolderRow &f : *tree)
        known.insert(f.id);
    ReadResult<QList<Row>> read =
        db.readRows(QStringLiteral("SELECT * FROM Notes WHERE Type = ? ORDER BY ID"), {QStringLiteral("1")});
    if (read.failed())
        return failed<Result>(db, read.error());
    Result out;
    out.rows.reserve(read->size());
    for (const Row &row : *read) {
        FiledRow r;
        r.row = row;
        r.folderId = folderIdOf(r.row.text(QStringLiteral("OwnerID")));
        // A note whose folder was not read is kept and moved to the top level, so it still appears
        // in the result.
        if (r.folderId && !known.contains(*r.folderId))
            r.folderId.reset();
        out.rows.append(std::move(r));
    }
    sortByTitle(out.rows, [](const FiledRow &r) { return r.row.text(QStringLiteral("Title")); });
    return out;
}

} // namespace RecordRanges
