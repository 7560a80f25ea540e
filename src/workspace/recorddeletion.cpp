#include "workspace/recorddeletion.h"

#include "data/database.h"

WriteResult deleteStoredRecord(Database &db, RecordKind kind, qint64 id)
{
    if (kind == RecordKind::Appointment)
        return WriteResult::Failed; // a series needs its manager
    const QString table = QLatin1String(recordTableName(kind));
    Transaction transaction(db);
    if (!transaction.isActive())
        return WriteResult::Failed;
    if (kind == RecordKind::Address
        && !db.exec(QStringLiteral("DELETE FROM AddressBookFields WHERE OwnerID = ?"), {QString::number(id)}))
        return WriteResult::Failed;
    const WriteResult result = db.deleteById(table, id);
    if (result != WriteResult::Ok)
        return result; // rolled back: the fields of a vanished ID stay as they were
    return transaction.commit() ? WriteResult::Ok : WriteResult::Failed;
}
