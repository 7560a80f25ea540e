/*
 * Writes one record of a folder tree and, if asked, opens the folders above it, all in one
 * transaction. saveTreeRecord() updates or appends the row, reads it back to learn its owner,
 * passes that owner to expandAbove() and commits last, so a failure at any step returns before the
 * commit.
 */
#include "passwords_notes/treerecordsave.h"

#include "data/database.h"
#include "data/importrules.h"

#include <QSet>

namespace {

const QString OwnerColumn = QStringLiteral("OwnerID");

bool expandAbove(Database &db, const QString &table, qint64 ownerId)
{
    // Owner links may form a loop: with 5 inside 7 and 7 inside 5, the third step meets 5 again
    // and the walk ends.
    QSet<qint64> visited;
    qint64 current = ownerId;
    while (current > 0 && !visited.contains(current)) {
        visited.insert(current);
        ReadResult<std::optional<Row>> folder = db.readById(table, current);
        if (folder.failed())
            return false;
        if (!folder->has_value())
            break;
        const Row &row = **folder;
        if (row.text(QStringLiteral("State")) == QLatin1String("0")
            && db.updateById(table, current, RowValues().setText(QStringLiteral("State"), QStringLiteral("1")))
                   != WriteResult::Ok)
            return false;
        current = ownerIdOf(row);
    }
    return true;
}

} // namespace

qint64 ownerIdOf(const Row &row) { return folderIdOf(row.text(OwnerColumn)).value_or(0); }

TreeRecordSaveResult saveTreeRecord(Database &db, const QString &table, qint64 id, qint64 ownerId,
                                    const RowValues &content, bool expandFolders)
{
    TreeRecordSaveResult result;
    // The outcome is set to Saved before the first write, so each failing path must go through
    // here to turn it back. The error text is read while the transaction object still exists.
    auto failed = [&db, &result]() {
        result.outcome = TreeRecordSaveResult::Failed;
        result.error = db.lastError();
        if (result.error.isEmpty())
            result.error = QStringLiteral("The record could not be written.");
        return result;
    };
    Transaction transaction(db);
    if (!transaction.isActive())
        return failed();
    RowValues values = content;
    result.outcome = TreeRecordSaveResult::Saved;
    bool append = id <= 0;
    if (!append) {
        switch (db.updateById(table, id, values)) {
        case WriteResult::Ok: break;
        case WriteResult::NoSuchRow:
            append = true;
            result.outcome = TreeRecordSaveResult::SavedAsNew;
            break;
        case WriteResult::Failed: return failed();
        }
    }
    if (append) {
        // Owner and type are added only on this path; an updated row keeps the ones it has.
        if (ownerId > 0)
            values.setText(OwnerColumn, QString::number(ownerId));
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));
        const std::optional<qint64> appended = db.append(table, values);
        if (!appended)
            return failed();
        id = *appended;
    }
    // An update does not write the `ownerId` passed in, so the stored owner may differ from it.
    // The walk has to start from the stored one to open the right folders.
    ReadResult<std::optional<Row>> stored = db.readById(table, id);
    if (stored.failed() || !stored->has_value())
        return failed();
    result.id = id;
    result.ownerId = ownerIdOf(**stored);
    if (expandFolders && !expandAbove(db, table, result.ownerId))
        return failed();
    if (!transaction.commit())
        return failed();
    return result;
}
