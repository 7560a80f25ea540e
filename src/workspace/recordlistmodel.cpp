/*
 * Reads the rows of an address, password or note list from the database, sorts them by title or
 * modified moment and serves them to views. A read walks up to two statements side by side in ID
 * order and peeks at long values by ID, so that just their shown part or their presence is
 * fetched. A list can be filled whole, or with its sort keys alone, after which the picture cells
 * are read in blocks as a view asks for them. The entries, their sort keys and the map from ID to
 * row belong together, so setRows and sort both end in applySort, which rebuilds the map.
 */
#include "workspace/recordlistmodel.h"

#include "controls/core/plaintooltip.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/shownline.h"
#include "data/titleorder.h"
#include "data/valuepeek.h"
#include "workspace/listroles.h"

#include <QCollator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// How the statement gives a value's stored type, read from the row's header alone.
enum StoredType { StoredNull = 0, StoredText = 1, StoredBlob = 2, StoredNumeric = 3 };

QString storedType(const char *column)
{
    // The numbers must stay those of StoredType, as read() compares the column with that enum.
    // Integer and real share the last one.
    return QStringLiteral("CASE typeof(%1) WHEN 'null' THEN 0 WHEN 'text' THEN 1 WHEN 'blob' THEN 2 ELSE 3 END")
        .arg(QLatin1String(column));
}

// Whether a cell's value is there: 1 or 0, or -1 for text, whose length only a peek gives without
// loading it (SQLite measures a blob from the row's header, text by reading it).
QString presence(const char *column)
{
    // An empty blob gives 0 and a number, even zero, gives 1.
    return QStringLiteral("CASE typeof(%1) WHEN 'null' THEN 0 WHEN 'text' THEN -1 "
                          "WHEN 'blob' THEN length(%1) > 0 ELSE 1 END")
        .arg(QLatin1String(column));
}

// The condition on a set of IDs bound after the type; none for 0.
QString idList(qsizetype ids)
{
    if (ids == 0)
        return {};
    // Three IDs give " AND ID IN (?, ?, ?)", one gives " AND ID IN (?)". The count must equal the
    // number of IDs that read() binds.
    QString marks = QStringLiteral(" AND ID IN (?");
    marks += QStringLiteral(", ?").repeated(ids - 1);
    return marks + QLatin1Char(')');
}

} // namespace

RecordListModel::RecordListModel(RecordListKind kind, QObject *parent) : WorkspaceListModel(parent), m_kind(kind) {}

QString RecordListModel::selectSql(RecordListKind kind, bool customTitle)
{
    return listSql(kind, customTitle, ReadParts::All, 0);
}

// read() takes the values by position, so each kind and each choice of parts keeps one layout: ID
// in column 0, owner in 1, the title's type in 2, a numeric title in 3, a NULL in 4 and the cells
// from 5 on. A part that is not wanted becomes a constant and is not left out.
QString RecordListModel::listSql(RecordListKind kind, bool customTitle, ReadParts parts, qsizetype ids)
{
    // Titles and the texts whose presence a cell shows may hold megabytes: the statement reads
    // only their types (from the row's header) and numbers; text and blobs are peeked at by ID.
    // Rows come in ID order, without the Type/Title index, whose entry of a huge title would be
    // loaded whole; the model sorts them itself. Columns stored after a huge value come from
    // indexedSql.
    const auto typed = [](const char *column) {
        // Without an ELSE the second column is NULL for text and blobs, so a long title never
        // travels with the row.
        return QStringLiteral("%1, CASE WHEN typeof(%2) IN ('integer', 'real') THEN %2 END")
            .arg(storedType(column), QLatin1String(column));
    };
    QString title = typed(customTitle && kind == RecordListKind::Addresses ? "CustomTitle" : "Title");
    // Type 0 is StoredNull, so read() neither peeks at a title nor asks the index for one and
    // leaves it empty.
    if (parts == ReadParts::Cells)
        title = QStringLiteral("0, NULL");
    const auto cell = [parts](const char *column) {
        return parts == ReadParts::SortKeys ? QStringLiteral("0") : presence(column);
    };
    // The unary plus makes the term an expression, which SQLite does not look up in an index on
    // Type. ORDER BY ID is needed too, since read() merges this statement with the one of
    // indexedSql.
    const QString where = QStringLiteral("WHERE +Type = ?%1 ORDER BY ID").arg(idList(ids));
    switch (kind) {
    case RecordListKind::Addresses:
        return QStringLiteral("SELECT ID, OwnerID, %1, NULL, %2, %3 FROM AddressBook %4")
            .arg(title, cell("Email"), cell("Internet"), where);
    case RecordListKind::Passwords:
        return QStringLiteral("SELECT ID, OwnerID, %1, NULL, %2, %3, %4, %5 FROM Passwords %6")
            .arg(title, cell("UserNames"), cell("AccountID"), cell("Passwords"), cell("Location"), where);
    case RecordListKind::Notes:
        return QStringLiteral("SELECT ID, OwnerID, %1, NULL, %2 FROM Notes %3").arg(title, cell("Notes"), where);
    }
    return {};
}

QString RecordListModel::indexedSql(RecordListKind kind)
{
    return indexedSql(kind, 0);
}

// The companion statement to listSql, with the ID in column 0 and the side values after it. It
// takes the same type and IDs in the same binding order and must also rise by ID. Type stands here
// without the plus, so an index on it can serve. Passwords have no side values, and the empty
// string tells read() to run no second statement.
QString RecordListModel::indexedSql(RecordListKind kind, qsizetype ids)
{
    const QString where = QStringLiteral("WHERE Type = ?%1 ORDER BY ID").arg(idList(ids));
    switch (kind) {
    case RecordListKind::Addresses:
        return QStringLiteral("SELECT ID, Remind_Check, %1 FROM AddressBook ").arg(QLatin1String(ShownCustomTitle)) + where;
    case RecordListKind::Passwords: return {};
    case RecordListKind::Notes: return QStringLiteral("SELECT ID, Modified FROM Notes ") + where;
    }
    return {};
}

std::optional<QList<RecordListRow>> RecordListModel::read(Database &db, RecordListKind kind, bool customTitle,
                                                          QString *error)
{
    return read(db, kind, customTitle, ReadParts::All, {}, error);
}

// An empty `ids` reads every record of the kind. If either statement fails, the result is nullopt,
// `error` is filled when given, and rows read so far are dropped.
std::optional<QList<RecordListRow>> RecordListModel::read(Database &db, RecordListKind kind, bool customTitle,
                                                          ReadParts parts, const QList<qint64> &ids, QString *error)
{
    // Binds in the order of the placeholders, the type first and then the IDs, and serves both
    // statements.
    const auto bindKeys = [&ids](QSqlQuery &query) {
        query.addBindValue(QStringLiteral("1"));
        for (qint64 id : ids)
            query.addBindValue(id);
    };
    QSqlQuery q = db.query();
    q.setForwardOnly(true);
    if (!q.prepare(listSql(kind, customTitle, parts, ids.size()))) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    bindKeys(q);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    const char *table = kind == RecordListKind::Addresses   ? "AddressBook"
                        : kind == RecordListKind::Passwords ? "Passwords"
                                                            : "Notes";
    // The column must be the one listSql chose: its type comes from the statement, its text from
    // this peek.
    ValuePeek title(db, table, customTitle && kind == RecordListKind::Addresses ? "CustomTitle" : "Title");
    // The columns whose mere presence a cell shows, in the statement's order from column 5.
    QList<const char *> shown;
    // The order must match the cells in listSql, because the same index picks the statement's
    // column and the peek. For passwords index 3 is column 8, Location.
    switch (kind) {
    case RecordListKind::Addresses: shown = {"Email", "Internet"}; break;
    case RecordListKind::Passwords: shown = {"UserNames", "AccountID", "Passwords", "Location"}; break;
    case RecordListKind::Notes: shown = {"Notes"}; break;
    }
    std::vector<std::unique_ptr<ValuePeek>> peeks;
    for (const char *column : shown)
        peeks.push_back(std::make_unique<ValuePeek>(db, table, column));
    // Empty text and NULL alike count as empty; a number as filled.
    const auto filled = [&](qint64 id, int index) {
        // The cells of this pass are constant zeros and say nothing about the record. They are
        // read later by readCells.
        if (parts == ReadParts::SortKeys)
            return false;
        // NULL gives 0 and a filled blob 1, which settles the matter without a peek. Text gives
        // -1, and then its size decides, so an empty string counts as empty.
        const int present = q.value(5 + index).toInt();
        if (present >= 0)
            return present > 0;
        ValuePeek &peek = *peeks[size_t(index)];
        return peek.seek(id, true) && peek.size() > 0;
    };
    QSqlQuery side = db.query();
    side.setForwardOnly(true);
    // A contact's custom title is stored after the title: its shown part comes from the index. A
    // blob is peeked at, as it decodes otherwise than the index's cut of its bytes.
    const bool indexedTitle = customTitle && kind == RecordListKind::Addresses;
    // The note's modified moment and the shown custom title are sort keys, the contact's reminder a cell.
    const bool sideWanted = kind == RecordListKind::Notes ? parts != ReadParts::Cells
                                                          : parts != ReadParts::SortKeys || indexedTitle;
    const QString sideSql = sideWanted ? indexedSql(kind, ids.size()) : QString();
    if (!sideSql.isEmpty()) {
        if (!side.prepare(sideSql)) {
            if (error)
                *error = side.lastError().text();
            return std::nullopt;
        }
        bindKeys(side);
        if (!side.exec()) {
            if (error)
                *error = side.lastError().text();
            return std::nullopt;
        }
    }
    // Puts the side statement on its first row, where `indexed` expects it.
    bool sideAt = !sideSql.isEmpty() && side.next();
    // An indexed value of a row, both statements walking the IDs upwards.
    const auto indexed = [&](qint64 id, int column = 1) -> QVariant {
        // The side cursor moves forward only, so IDs must be asked for in rising order; asking
        // again for the same ID is fine, as contacts do for title and reminder. With side rows 3,
        // 5 and 7, a request for 7 after 3 skips 5. An ID without a side row gives an invalid
        // QVariant, which reads as empty.
        while (sideAt && side.value(0).toLongLong() < id)
            sideAt = side.next();
        return sideAt && side.value(0).toLongLong() == id ? side.value(column) : QVariant();
    };
    QList<RecordListRow> rows;
    while (q.next()) {
        RecordListRow r;
        r.cellsRead = parts != ReadParts::SortKeys;
        r.id = q.value(0).toLongLong();
        r.ownerId = q.value(1).toString();
        const int titleType = q.value(2).toInt();
        // Column 2 of the side row is the custom title's shown part, so a long one is not loaded
        // from the table.
        if (titleType == StoredText && indexedTitle) {
            r.title = shownLine(indexed(r.id, 2).toString());
        } else if (titleType == StoredText || titleType == StoredBlob) {
            // Fetches at most the shown length, however long the stored value is. A row that
            // cannot be reached keeps an empty title.
            if (title.seek(r.id, titleType == StoredText))
                r.title = title.head(ShownLineLength).value_or(QString());
        } else {
            // What is left is a number, shown as its text, or NULL, which gives an empty title.
            r.title = shownLine(q.value(3).toString());
        }
        switch (kind) {
        case RecordListKind::Addresses:
            // "L": listed by the reminder window, still on.
            {
                const QString check = indexed(r.id).toString();
                r.reminder = check == QLatin1String("Y") || check == QLatin1String("L");
            }
            r.first = filled(r.id, 0);
            r.second = filled(r.id, 1);
            break;
        case RecordListKind::Passwords:
            // One picture stands for user name, account ID and password together. The first filled
            // one ends the test, so the others are not peeked at.
            r.first = filled(r.id, 0) || filled(r.id, 1) || filled(r.id, 2);
            r.second = filled(r.id, 3);
            break;
        case RecordListKind::Notes:
            r.hasBody = filled(r.id, 0);
            // A missing or non-numeric moment leaves `modified` unset, and sortEntries then puts
            // the note last.
            if (const QVariant modified = indexed(r.id); !modified.isNull()) {
                bool ok = false;
                const double serial = modified.toDouble(&ok);
                if (ok)
                    r.modified = Moment::fromSerial(serial);
            }
            break;
        }
        rows.append(std::move(r));
    }
    // next() returns false at the end and on an error alike, so just this check tells a complete
    // list from one cut short. A side statement that was not run has no error.
    for (const QSqlQuery *read : {&q, &side}) {
        if (read->lastError().isValid()) {
            if (error)
                *error = read->lastError().text();
            return std::nullopt;
        }
    }
    return rows;
}

void RecordListModel::setRows(QList<RecordListRow> rows)
{
    // Rows set here have no pending screen reads. refillByScreens names its source again after
    // this call.
    m_cellSource = nullptr;
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(rows.size());
    // Keys are made once per fill, so sorting compares ready keys and does not collate two titles
    // at each step. An empty title gets no key, which sortEntries takes as the sign to put it
    // last.
    const QCollator collator = TitleOrder::collator(m_locale);
    for (RecordListRow &r : rows) {
        Entry e{std::move(r), std::nullopt};
        if (!e.row.title.isEmpty())
            e.titleKey = collator.sortKey(e.row.title);
        m_entries.append(std::move(e));
    }
    // Sorting within the reset means that views first see the rows in order and with a valid ID
    // map.
    applySort();
    endResetModel();
}

// A failed read empties the list and returns false; the old rows do not stay.
bool RecordListModel::refill(Database &db, bool customTitle, QString *error)
{
    std::optional<QList<RecordListRow>> rows = read(db, m_kind, customTitle, error);
    setRows(rows ? std::move(*rows) : QList<RecordListRow>());
    return rows.has_value();
}

// Fills titles, order and IDs at once and leaves the picture cells to ensureCells. The database is
// remembered by pointer, so it must live until finishCells or the next setRows drops it.
bool RecordListModel::refillByScreens(Database &db, bool customTitle, QString *error)
{
    std::optional<QList<RecordListRow>> rows = read(db, m_kind, customTitle, ReadParts::SortKeys, {}, error);
    setRows(rows ? std::move(*rows) : QList<RecordListRow>());
    // Has to follow setRows, which clears the source.
    if (rows && !m_entries.isEmpty())
        m_cellSource = &db;
    return rows.has_value();
}

void RecordListModel::finishCells()
{
    // One walk over every record costs less than a statement per screen.
    if (m_cellSource && std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &e) { return !e.row.cellsRead; }))
        readCells({});
    // From here on the model no longer touches the database.
    m_cellSource = nullptr;
}

// Called from data() before a picture is given out, so a view never gets the picture of an unread
// cell and no change signal is needed once the cells arrive.
void RecordListModel::ensureCells(int row) const
{
    if (!m_cellSource || row < 0 || row >= m_entries.size() || m_entries.at(row).row.cellsRead)
        return;
    // The rows a view shows around it: a screen below, a few above.
    QList<qint64> ids;
    // Row 100 reads rows 84 to 147, 64 at most, and row 0 reads rows 0 to 47. Scrolling thus costs
    // one statement for a block of rows, and rows already read are left out.
    const int last = std::min(int(m_entries.size()), row + 48);
    for (int r = std::max(0, row - 16); r < last; ++r)
        if (!m_entries.at(r).row.cellsRead)
            ids.append(m_entries.at(r).row.id);
    std::sort(ids.begin(), ids.end());
    // The cells are a cache filled on demand, while data() is const. The list passed is never
    // empty, as it holds at least `row` itself, and an empty one would mean all records.
    const_cast<RecordListModel *>(this)->readCells(ids);
}

// Takes an empty list as all records, the way finishCells calls it.
void RecordListModel::readCells(const QList<qint64> &ids)
{
    if (!m_cellSource)
        return;
    Database &db = *m_cellSource;
    // A database closed in the meantime is not queried, and the rows are then handled as after a
    // failed read. The custom title does not matter, since this pass reads no titles.
    const std::optional<QList<RecordListRow>> cells =
        db.isOpen() ? read(db, m_kind, false, ReadParts::Cells, ids) : std::nullopt;
    for (const RecordListRow &c : cells ? *cells : QList<RecordListRow>()) {
        // Cells find their row by ID, because the list is in sort order and the result in ID
        // order. A record added to the table since the fill has no row here and is passed over.
        const int row = m_rowOfId.value(c.id, -1);
        if (row < 0 || m_entries.at(row).row.cellsRead)
            continue;
        RecordListRow &r = m_entries[row].row;
        r.reminder = c.reminder;
        r.first = c.first;
        r.second = c.second;
        r.hasBody = c.hasBody;
    }
    // A record gone meanwhile, or a failed read, shows its cells empty.
    if (ids.isEmpty()) {
        for (Entry &e : m_entries)
            e.row.cellsRead = true;
    }
    // Marks the requested rows whether or not an answer came. Otherwise a vanished record or a
    // failing statement would be queried again at each repaint.
    for (qint64 id : ids)
        if (const int row = m_rowOfId.value(id, -1); row >= 0)
            m_entries[row].row.cellsRead = true;
}

int RecordListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    // A picture is asked for as a number, so a row out of range answers None there and nothing for
    // the other roles.
    if (!index.isValid() || index.row() >= recordCount())
        return role == ListRoles::Picture ? QVariant(int(ListPicture::None)) : QVariant();
    const int column = index.column();
    // Just these two roles depend on the cells. Titles, sort values and IDs come from the first
    // pass and cause no read.
    if (role == ListRoles::Picture || role == ListRoles::Active)
        ensureCells(index.row());
    const RecordListRow &r = m_entries.at(index.row()).row;
    using namespace ListPicture;
    switch (role) {
    case Qt::DisplayRole:
        if (column == Title)
            return r.title;
        if (column == Id)
            return QString::number(r.id);
        if (m_kind == RecordListKind::Notes && r.modified) {
            if (column == Modified)
                return m_locale.toString(r.modified->date(), QLocale::ShortFormat);
        }
        return {};
    case Qt::ToolTipRole:
        return column == Title ? QVariant(plainToolTip(r.title)) : QVariant();
    case ListRoles::Sort:
        if (column == Title)
            return r.title;
        // Milliseconds give a comparable number, where the displayed short date would compare as
        // text.
        if (m_kind == RecordListKind::Notes && (column == Modified || column == ModifiedKey) && r.modified)
            return r.modified->msecs();
        return {};
    case ListRoles::Id:
        return r.id;
    case ListRoles::Picture:
        if (column == Title)
            return m_kind == RecordListKind::Addresses && r.reminder ? Reminder : NoReminder;
        switch (m_kind) {
        case RecordListKind::Addresses:
            if (column == Email)
                return r.first ? int(ListPicture::Email) : int(None);
            if (column == Web)
                return r.second ? int(ListPicture::Web) : int(None);
            // The same for each contact, without a look at the record.
            if (column == Details)
                return int(HasText);
            break;
        case RecordListKind::Passwords:
            if (column == PasswordColumn::Login)
                return r.first ? int(ListPicture::Login) : int(None);
            if (column == PasswordColumn::Location)
                return r.second ? int(ListPicture::Location) : int(None);
            break;
        case RecordListKind::Notes:
            if (column == Body)
                return r.hasBody ? HasText : NoText;
            break;
        }
        return int(None);
    case ListRoles::Active: {
        // Takes the picture from the role above, so what is shown and what reacts to a click
        // cannot drift apart.
        const int picture = data(index, ListRoles::Picture).toInt();
        switch (m_kind) {
        // The range relies on the order of the column enumerators.
        case RecordListKind::Addresses: return column >= Email && column <= Details && picture != None;
        case RecordListKind::Passwords: return (column == Login || column == Location) && picture != None;
        // An empty note still has a picture, NoText, so the test is for HasText and not for
        // anything but None.
        case RecordListKind::Notes: return column == Body && picture == HasText;
        }
        return false;
    }
    case Qt::TextAlignmentRole:
        if (m_kind == RecordListKind::Notes && column == Modified)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    using namespace ListPicture;
    if (role == Qt::DisplayRole) {
        if (section == Title)
            return m_titleHeader;
        if (m_kind == RecordListKind::Notes && section == Modified)
            return m_modifiedHeader;
        return QString();
    }
    // The header shows the pictures of the filled cells below it, except that the details and body
    // columns have one of their own.
    if (role == ListRoles::Picture) {
        switch (m_kind) {
        case RecordListKind::Addresses:
            return section == Email ? int(ListPicture::Email) : section == Web ? int(ListPicture::Web)
                                                         : section == Details ? int(DetailsHeader)
                                                                              : int(None);
        case RecordListKind::Passwords:
            return section == Login ? int(ListPicture::Login) : section == Location ? int(ListPicture::Location)
                                                                                     : int(None);
        case RecordListKind::Notes:
            return section == Body ? int(DetailsHeader) : int(None);
        }
    }
    return {};
}

// The texts stay until they are replaced. The signal spans all the columns, so it does not depend
// on the kind.
void RecordListModel::setHeaderTexts(const QString &title, const QString &modified)
{
    m_titleHeader = title;
    m_modifiedHeader = modified;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Entries may change places just together with this rebuild, or rowOfId and readCells would hit
// the wrong rows.
void RecordListModel::applySort()
{
    sortEntries();
    m_rowOfId.clear();
    m_rowOfId.reserve(m_entries.size());
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) // the first row of an ID wins
        m_rowOfId.insert(m_entries.at(i).row.id, int(i));
}

void RecordListModel::sortEntries()
{
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // Equal keys keep one order both ways: by the title's code points, then by ID.
    const auto tie = [](const Entry &a, const Entry &b) {
        // std::sort is not stable, so the ID as last key makes the order repeatable for equal
        // titles. The tie is not turned round when descending.
        const int c = a.row.title.compare(b.row.title);
        return c != 0 ? c < 0 : a.row.id < b.row.id;
    };
    if (m_sortColumn == ModifiedKey && m_kind == RecordListKind::Notes) {
        std::sort(m_entries.begin(), m_entries.end(), [descending, tie](const Entry &a, const Entry &b) {
            // With moments 5, none and 9, ascending gives 5, 9, none and descending 9, 5, none.
            // Two notes without a moment fall to the tie.
            if (!a.row.modified || !b.row.modified) {
                if (a.row.modified.has_value() != b.row.modified.has_value())
                    return a.row.modified.has_value(); // empty last both ways
                return tie(a, b);
            }
            if (*a.row.modified == *b.row.modified)
                return tie(a, b);
            return descending ? *b.row.modified < *a.row.modified : *a.row.modified < *b.row.modified;
        });
        return;
    }
    std::sort(m_entries.begin(), m_entries.end(), [descending, tie](const Entry &a, const Entry &b) {
        // The same rule for titles: those without a key come last in both directions.
        if (!a.titleKey || !b.titleKey) {
            if (a.titleKey.has_value() != b.titleKey.has_value())
                return a.titleKey.has_value();
            return tie(a, b);
        }
        const int c = a.titleKey->compare(*b.titleKey);
        // Titles can collate as equal and still differ in their code points, which the tie then
        // decides.
        if (c == 0)
            return tie(a, b);
        return descending ? c > 0 : c < 0;
    });
}

void RecordListModel::sort(int column, Qt::SortOrder order)
{
    // The visible date column sorts by its key column, so this method stores nothing but Title or
    // ModifiedKey as the sort column. Any other column leaves the order as it is.
    if (m_kind == RecordListKind::Notes && column == Modified)
        column = ModifiedKey;
    if (column != Title && !(m_kind == RecordListKind::Notes && column == ModifiedKey))
        return;
    reorder([&] {
        // Both fields must be set before applySort, which reads them.
        m_sortColumn = column;
        m_sortOrder = order;
        applySort();
    });
}

// Works out the order that a click asks for without applying it; nullopt means that the section
// does not sort.
std::optional<std::pair<int, Qt::SortOrder>> RecordListModel::sortAfterHeaderClick(int section) const
{
    const Qt::SortOrder flipped = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (m_kind != RecordListKind::Notes) {
        if (section != Title)
            return std::nullopt;
        return std::pair{int(Title), m_sortColumn == Title ? flipped : Qt::AscendingOrder};
    }
    if (section != Title && section != Modified)
        return std::nullopt;
    const int column = section == Modified ? int(ModifiedKey) : int(Title);
    // A second click on the same column flips the direction, while a change of column keeps it.
    // Notes sorted by date descending go to title descending, and the next click on the title
    // makes that ascending.
    return std::pair{column, column == m_sortColumn ? flipped : m_sortOrder};
}

// The reverse of the mapping in sort(): the key column is reported as the visible date section.
int RecordListModel::sortedSection() const
{
    if (m_kind == RecordListKind::Notes && m_sortColumn == ModifiedKey)
        return Modified;
    return Title;
}

std::optional<qint64> RecordListModel::idAt(int row) const
{
    if (row < 0 || row >= recordCount())
        return std::nullopt;
    return m_entries.at(row).row.id;
}

// Gives -1 for an ID that is not in the list.
int RecordListModel::rowOfId(qint64 id) const
{
    return m_rowOfId.value(id, -1);
}

// Finds the next title that begins with the text, ignoring case, and wraps round at the end. With
// row 4 of 10 selected it tries rows 5 to 9, then 0 to 3. The selected row itself is not tried, so
// -1 also comes back when it is the sole match.
int RecordListModel::quickSearch(const QString &text, int selected) const
{
    if (text.isEmpty())
        return -1;
    const QString wanted = m_locale.toLower(text);
    const auto matches = [&](int row) {
        const QString &title = m_entries.at(row).row.title;
        // The title is cut to the length of the typed text before it is lowered, so long titles
        // cost no more than short ones.
        return !title.isEmpty() && m_locale.toLower(title.left(wanted.size())) == wanted;
    };
    // With nothing selected, -1, the search starts at row 0 and covers the whole list, and the
    // second loop has nothing to do.
    for (int row = std::max(selected + 1, 0); row < recordCount(); ++row)
        if (matches(row))
            return row;
    // The lower bound of the two keeps a selection past the end of the list from reading beyond
    // it.
    for (int row = 0; row < std::min(selected, recordCount()); ++row)
        if (matches(row))
            return row;
    return -1;
}
