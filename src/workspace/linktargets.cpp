/*
 * Lists the records of one kind that a link can point to, sorted by title. Appointments come from
 * Tasks without a filter, other kinds from their own table, limited to one Type.
 */
#include "workspace/linktargets.h"

#include "data/database.h"

std::optional<QList<LinkPickerEntry>> linkTargets(Database &db, RecordKind kind)
{
    const bool tasks = kind == RecordKind::Appointment;
    const QString table = QString::fromLatin1(recordTableName(kind));
    const QString sql = tasks ? QStringLiteral("SELECT ID, Task FROM Tasks")
                              : QStringLiteral("SELECT ID, Title FROM %1 WHERE Type = ?").arg(table);
    Cursor rows = db.select(sql, tasks ? QVariantList{} : QVariantList{QStringLiteral("1")});
    if (!rows.isValid())
        return std::nullopt;
    QList<LinkPickerEntry> out;
    while (rows.next())
        out.append({rows.query().value(1).toString(), rows.query().value(0).toLongLong()});
    // Rows read before an error are dropped: nullopt means failure, an empty list no records.
    if (rows.hasError())
        return std::nullopt;
    std::sort(out.begin(), out.end(), [](const LinkPickerEntry &a, const LinkPickerEntry &b) {
        const int c = a.title.compare(b.title, Qt::CaseInsensitive);
        // Equal titles go by ID, which keeps their order the same each time.
        return c != 0 ? c < 0 : a.id < b.id;
    });
    return out;
}
