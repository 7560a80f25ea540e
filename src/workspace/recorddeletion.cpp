#include "workspace/recorddeletion.h"

#include "data/database.h"

namespace {

QString tableOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Address: return QStringLiteral("AddressBook");
    case RecordKind::Password: return QStringLiteral("Passwords");
    case RecordKind::Note: return QStringLiteral("Notes");
    case RecordKind::Appointment: break;
    }
    return {};
}

} // namespace

WriteResult deleteStoredRecord(Database &db, RecordKind kind, qint64 id)
{
    const QString table = tableOf(kind);
    if (table.isEmpty())
        return WriteResult::Failed;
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
