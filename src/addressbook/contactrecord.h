#pragma once

// A contact as the editor holds it and as the save writes it: the `AddressBook` row's columns the
// editor owns and its free fields.

#include "addressbook/fieldlist.h"
#include "appointments/alarmstate.h"
#include "data/database.h"
#include "data/moment.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

class Options;

struct ContactRecord
{
    std::optional<qint64> id; // none for a record not stored yet
    QString ownerId;          // the folder's ID as text; empty at the top level
    QString title;
    QByteArray description;   // the stored document; empty for none
    QByteArray photo;         // the stored picture bytes; null for none
    QString email;            // one address a line
    QString internet;
    bool birthdayTicked = false;
    QDate birthDate;          // shown also while not ticked
    // The stored birthday is no readable date (out of range, or not a number): shown unticked,
    // and kept as stored, with its reminder, while the birthday stays unticked.
    bool birthdayDamaged = false;
    bool remindTicked = false;
    int amount = 0;           // 0 to 100
    bool weeks = false;       // the unit: days or weeks
    AlarmState alarm;
    bool snoozed = false;     // `Remind_Again` "Y", or snoozed while the editor is open
    FieldList fields;

    // A reminder is stored when both ticks are set.
    bool hasReminder() const { return birthdayTicked && remindTicked; }

    // A new record: the default fields, the date `today`, the Options' reminder and sound defaults.
    static ContactRecord newRecord(const Options *options, QDate today);
    // A record to fill from a card: as new, but with the card's four unticked default fields.
    static ContactRecord cardRecord(const Options *options, QDate today);
    // A stored row with its fields (in `RNo` order). `addressSoundFile` and `soundOn` are the
    // Options' birthday sound, used where the row stores none.
    static ContactRecord fromRow(const Row &row, const QList<Row> &fields, QDate today,
                                 const QString &addressSoundFile, bool soundOn);

    friend bool operator==(const ContactRecord &, const ContactRecord &) = default;
};

struct ContactSaveResult
{
    enum Outcome {
        Saved,
        UnnamedValue, // a field has a value but no name; nothing written, `row` is the field
        RowGone,      // edit mode and the row was deleted meanwhile; nothing written
        Failed,       // the database refused; nothing written, `error` says why
    };
    Outcome outcome = Failed;
    qint64 id = 0;
    int row = -1;
    QString error;
};

namespace ContactStore {

// The row and its fields; none when the ID is gone.
ReadResult<std::optional<ContactRecord>> read(Database &db, qint64 id, QDate today,
                                              const QString &addressSoundFile, bool soundOn);

struct SaveOptions
{
    Moment now;
    bool deleteEmptyFields = true; // fields without a value are not written
    bool openAncestors = false;    // the address page shows: the record's folders are opened
    bool asNew = false;            // append even in edit mode (the row was deleted)
};

// Writes the record, its fields, its custom title and its folders' open state in one
// transaction: a failure leaves both tables as they were. A new record (no ID, or `asNew`) is
// appended with `Type` "1" under its owner; an edited one is updated by ID only.
ContactSaveResult save(Database &db, const ContactRecord &record, const SaveOptions &options);

} // namespace ContactStore
