#pragma once

#include "data/dataset.h"

#include <QString>
#include <QtGlobal>

class Database;

// The outcome of writing one record of a folder tree (a password or a note).
struct TreeRecordSaveResult
{
    enum Outcome {
        Saved,
        SavedAsNew, // the row to update was gone: the record was appended as a new row
        Failed,     // nothing was written; `error` holds the database's text
    };
    Outcome outcome = Failed;
    qint64 id = 0;      // the stored row's ID
    qint64 ownerId = 0; // its OwnerID as stored; 0 at the top level
    QString error;
    bool stored() const { return outcome != Failed; }
};

// Writes a record row of `table` in one transaction: appends it when `id` is 0 (OwnerID only
// when `ownerId` is not 0, Type "1"), else updates the row `id`; a row that is gone is appended
// instead, and no other row is touched. The ID and OwnerID are read back from the stored row.
// With `expandFolders` every folder above the record that is collapsed (State "0") gets State
// "1"; the walk ends at the top level, at an owner that is empty or names no row, and at a folder
// already visited.
TreeRecordSaveResult saveTreeRecord(Database &db, const QString &table, qint64 id, qint64 ownerId,
                                    const RowValues &content, bool expandFolders);

// The OwnerID column as an ID: empty, "0" and anything that is not a positive whole number give 0.
qint64 ownerIdOf(const Row &row);
