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
    if (page == MainPage::Appointments || page == MainPage::None)
        return from.isValid() && to.isValid() && from > to ? Problem::FromAfterTo : Problem::None;
    return selectedId.trimmed().isEmpty() ? Problem::NoRecordSelected : Problem::None;
}

ExportSelection::Query ExportSelection::query() const
{
    const QString table = exportTableOf(page);
    // Table order: the (Type, Title) indexes must not reorder the rows.
    const QString order = QStringLiteral(" ORDER BY ID");
    if (table == QLatin1String("Tasks")) {
        if (allRecords)
            return {QStringLiteral("SELECT * FROM Tasks") + order, {}};
        // Whole days: [From 00:00, To + 1 day) in serial days, whatever times the pickers hold.
        return {QStringLiteral("SELECT * FROM Tasks WHERE B_Date >= ? AND B_Date < ?") + order,
                {double(serialDayOf(from)), double(serialDayOf(to) + 1)}};
    }
    const QString items = QStringLiteral("SELECT * FROM %1 WHERE Type = '1'").arg(table);
    if (allRecords)
        return {items + order, {}};
    bool numeric = false;
    const qint64 id = selectedId.trimmed().toLongLong(&numeric);
    return {items + QStringLiteral(" AND ID = ?") + order,
            {numeric ? QVariant(id) : QVariant(selectedId)}};
}

bool ExportSelection::read(Database &db, QList<Row> *rows, QString *error) const
{
    const Query q = query();
    Cursor cursor = db.select(q.sql, q.values);
    if (!cursor.isValid()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    rows->clear();
    while (cursor.next())
        rows->append(cursor.row());
    if (cursor.hasError()) {
        if (error)
            *error = cursor.errorText();
        return false;
    }
    return true;
}
