/*
 * Turns a page and a choice of records into one SELECT statement and reads its rows. Column names
 * are written into the statement, while dates and the ID are bound as values. query() checks
 * neither the order of the dates nor an empty ID, so problem() has to be asked before.
 */
#include "exchange/exportselection.h"

#include "data/database.h"
#include "data/moment.h"

QString exportTableOf(MainPage page)
{
    switch (page) {
    case MainPage::AddressBook: return QStringLiteral("AddressBook");
    case MainPage::Passwords: return QStringLiteral("Passwords");
    case MainPage::Notes: return QStringLiteral("Notes");
    case MainPage::Appointments:
    case MainPage::None: break;
    }
    return QStringLiteral("Tasks");
}

ExportSelection::Problem ExportSelection::problem() const
{
    if (allRecords)
        return Problem::None;
    // No page counts as appointments, as in exportTableOf().
    if (page == MainPage::Appointments || page == MainPage::None)
        return from.isValid() && to.isValid() && from > to ? Problem::FromAfterTo : Problem::None;
    return selectedId.trimmed().isEmpty() ? Problem::NoRecordSelected : Problem::None;
}

ExportSelection::Query ExportSelection::query(const QStringList &columns) const
{
    const QString table = exportTableOf(page);
    const QString select = QStringLiteral("SELECT %1 FROM %2")
                               .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")), table);
    // Table order: the (Type, Title) indexes must not reorder the rows.
    const QString order = QStringLiteral(" ORDER BY ID");
    // With both dates on day n the bounds are n and n + 1, so a row late on that day is still
    // taken.
    if (table == QLatin1String("Tasks")) {
        if (allRecords)
            return {select + order, {}};
        // Whole days: [From 00:00, To + 1 day) in serial days, whatever times the pickers hold.
        return {select + QStringLiteral(" WHERE B_Date >= ? AND B_Date < ?") + order,
                {double(serialDayOf(from)), double(serialDayOf(to) + 1)}};
    }
    const QString items = select + QStringLiteral(" WHERE Type = '1'");
    if (allRecords)
        return {items + order, {}};
    // An ID that reads as a whole number is bound as a number, without its outer blanks; other
    // text is bound as it stands.
    bool numeric = false;
    const qint64 id = selectedId.trimmed().toLongLong(&numeric);
    return {items + QStringLiteral(" AND ID = ?") + order,
            {numeric ? QVariant(id) : QVariant(selectedId)}};
}

bool ExportSelection::read(Database &db, QList<Row> *rows, QString *error, const QStringList &columns) const
{
    const Query q = query(columns);
    ReadResult<QList<Row>> read = db.readRows(q.sql, q.values);
    // On failure `rows` keeps what it held. `error` may be null, `rows` may not.
    if (read.failed()) {
        if (error)
            *error = read.error();
        return false;
    }
    *rows = std::move(read).value();
    return true;
}
