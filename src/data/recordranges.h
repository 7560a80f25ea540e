#pragma once

// Whole records of a kind for reports, printouts and exports: every column they need, in the
// lists' order, each kind in one query (no query per record). Each reader returns every readable
// row and counts the rows it could not place; a failed read is a failure, never "no rows".

#include "data/database.h"
#include "data/passwordvault.h"
#include "data/recordkind.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

template <typename T>
struct RangeRead
{
    QList<T> rows;
    int unreadable = 0; // rows left out because a value they cannot do without is damaged
};

// A contact with its free fields in `RNo` order, kept as stored (StoredRow::toRow gives a Row).
struct ContactRow
{
    StoredRow row; // every AddressBook column
    QList<StoredRow> fields;
};

// A password with its password revealed through a vault.
struct PasswordRow
{
    Row row; // every Passwords column; `Passwords` holds the stored (protected) text
    PasswordVault::RevealStatus status = PasswordVault::RevealStatus::Ok;
    QString password; // the clear password when status is Ok, else empty ("locked" or damaged)
};

// A password or note record with the folder it is listed under.
struct FiledRow
{
    Row row;
    std::optional<qint64> folderId; // none: the top level (isTopLevel, or a folder that is gone)
};

// The folders (`Type` "0") of the password or note tree, each with the folder it is in.
struct FolderRow
{
    qint64 id = 0;
    QString title;
    std::optional<qint64> parentId; // none: the top level
    bool open = false;              // `State` "1"
};

namespace RecordRanges {

// The `Tasks` rows that may occur on the days `first` to `last`: single appointments that overlap
// the days and the recurring series that may reach them (the recurrence rules then place the
// occurrences), with every column (`Description`, the reminder and the alarm columns among them),
// ordered by `B_Date`, then ID; the rows the day view lists. Every row of the table whose `B_Date`
// does not read as a moment (text, NULL, an absurd serial) is on no day: counted unreadable.
ReadResult<RangeRead<Row>> appointments(Database &db, QDate first, QDate last);

// Every contact record (`Type` "1") with its fields (the rows of Database::allAddressBookFields,
// joined in one pass), ordered as the list orders them by default: by title (`CustomTitle` when `customTitles`) without
// regard to case, then by ID.
ReadResult<RangeRead<ContactRow>> contacts(Database &db, bool customTitles);

// Every password record, ordered by title, then ID, each revealed through `vault`: the open
// database's vault, or PasswordVault::forFile of another file. A locked vault gives every row
// status Locked; a damaged value status Damaged.
ReadResult<RangeRead<PasswordRow>> passwords(Database &db, const PasswordVault &vault);

// Every note record (`Type` "1"), ordered by title, then ID, with its folder.
ReadResult<RangeRead<FiledRow>> notes(Database &db);

// The folders of the note (`RecordKind::Note`) or password (`RecordKind::Password`) tree,
// ordered by title, then ID; a folder whose parent is gone, or that sits in a cycle of folders,
// is placed at the top level.
ReadResult<QList<FolderRow>> folders(Database &db, RecordKind kind);

} // namespace RecordRanges
