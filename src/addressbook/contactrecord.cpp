/*
 * Carries a contact from its database rows into the editor's record and back. `read` fetches the
 * row and its fields and leaves the conversion to `fromRow`. `save` works in one transaction: it
 * writes the row first, because the fields need the ID a new row receives, then has
 * `ContactWriter` replace the fields and custom title, then opens the folders if asked, and
 * commits last. Each early return before the commit gives up the whole save.
 */
#include "addressbook/contactrecord.h"

#include "addressbook/contactwriter.h"
#include "addressbook/customtitlerule.h"
#include "addressbook/firstbirthdayreminder.h"
#include "shell/options.h"

#include <QSet>

namespace {

const QString &AddressBookTable = ContactWriter::AddressBookTable;
const QString &FieldsTable = ContactWriter::FieldsTable;

QString yesNo(bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); }

// The folders above a record are opened so that the saved record shows in the list. A cycle of
// folders ends at the first folder met again.
bool openAncestors(Database &db, QString owner)
{
    QSet<qint64> seen;
    // Climbs one folder a round. For a record in folder 7, itself inside folder 3, the owners met
    // are "7", "3" and then "0" or empty, which is the top level.
    while (!owner.isEmpty() && owner != QLatin1String("0")) {
        bool ok = false;
        const qint64 id = owner.toLongLong(&ok);
        // A broken chain, by an owner that is no number, a cycle or a missing folder, ends the
        // climb as a success: it must not stop the contact from being saved. Only a database
        // failure returns false.
        if (!ok || seen.contains(id))
            return true;
        seen.insert(id);
        ReadResult<std::optional<Row>> folder = db.readById(AddressBookTable, id);
        if (folder.failed())
            return false;
        if (!folder->has_value())
            return true;
        const Row &row = **folder;
        // Only folders stored as closed are written; the others are left untouched.
        if (row.text(QStringLiteral("State")) == QLatin1String("0")) {
            RowValues values;
            values.setText(QStringLiteral("State"), QStringLiteral("1"));
            if (db.updateById(AddressBookTable, id, values) != WriteResult::Ok)
                return false;
        }
        owner = row.text(QStringLiteral("OwnerID"));
    }
    return true;
}

} // namespace

// Without options the reminder and sound keep the struct's defaults; the alarm action is "0"
// either way. The birth date is filled with `today` but stays unticked, so it is not stored as it
// is.
ContactRecord ContactRecord::newRecord(const Options *options, QDate today)
{
    ContactRecord r;
    r.fields = FieldList::newRecordDefaults();
    r.birthDate = today;
    if (options) {
        r.remindTicked = options->addressBookView.defaultReminder;
        r.amount = options->addressBookView.reminderValue;
        r.weeks = options->addressBookView.reminderUnit == OptionIndex::BirthdayWeeks;
        r.alarm.playSound = yesNo(options->address.playSound);
        r.alarm.soundFile = options->address.soundFile;
    }
    r.alarm.alarmAction = QStringLiteral("0");
    return r;
}

ContactRecord ContactRecord::cardRecord(const Options *options, QDate today)
{
    ContactRecord r = newRecord(options, today);
    r.fields = FieldList::cardDefaults();
    return r;
}

ContactRecord ContactRecord::fromRow(const Row &row, const QList<Row> &fields, QDate today,
                                     const QString &addressSoundFile, bool soundOn)
{
    ContactRecord r;
    r.id = row.id();
    r.ownerId = row.text(QStringLiteral("OwnerID"));
    r.title = row.text(QStringLiteral("Title"));
    r.description = row.blob(QStringLiteral("Description"));
    if (!row.isNull(QStringLiteral("Photo")))
        r.photo = row.blob(QStringLiteral("Photo"));
    r.email = row.text(QStringLiteral("Email"));
    r.internet = row.text(QStringLiteral("Internet"));
    const std::optional<Moment> birthday = row.optionalMoment(QStringLiteral("Birthday"));
    r.birthdayTicked = birthday.has_value();
    // Three cases are told apart: a readable date is ticked, NULL is plainly unticked, and a value
    // that is present but unreadable is marked damaged so that `save` can leave it alone.
    r.birthdayDamaged = !birthday && !row.isNull(QStringLiteral("Birthday"));
    r.birthDate = birthday ? birthday->date() : today;
    // "L": listed by the reminder window, still on.
    const QString remindCheck = row.text(QStringLiteral("Remind_Check"));
    if (remindCheck == QLatin1String("Y") || remindCheck == QLatin1String("L")) {
        r.remindTicked = true;
        // Clamped while still 64 bits wide, so an outsized stored number such as 5000000000
        // becomes 100 instead of being cut to some other value by the conversion to `int`.
        r.amount = int(std::clamp<qint64>(row.integer(QStringLiteral("Remind_Before")), 0, 100));
        r.weeks = row.text(QStringLiteral("Remind_Before_Val")) == QLatin1String("1");
        r.alarm.playSound = row.text(QStringLiteral("Play_Sound"));
        r.alarm.soundFile = r.alarm.playSound == QLatin1String("Y") ? row.text(QStringLiteral("Sound_File"))
                                                                    : addressSoundFile;
        r.alarm.alarmAction = row.text(QStringLiteral("Alarm_Action"));
        r.alarm.alarmTasks = AlarmState::alarmTaskLines(row.text(QStringLiteral("Alarm_Tasks")));
        r.snoozed = row.text(QStringLiteral("Remind_Again")) == QLatin1String("Y");
    } else {
        // With the reminder off, the stored reminder columns are not read: amount, unit and snooze
        // keep the struct's defaults and the sound comes from the Options.
        r.alarm.alarmAction = QStringLiteral("0");
        r.alarm.playSound = yesNo(soundOn);
        r.alarm.soundFile = soundOn ? addressSoundFile : QString();
    }
    QList<ContactField> list;
    for (const Row &f : fields)
        list.append({f.text(QStringLiteral("FieldName")), FieldList::valueOf(f.text(QStringLiteral("Contents"))),
                     f.text(QStringLiteral("AsTitle")) == QLatin1String("1")});
    r.fields = FieldList(list);
    return r;
}

namespace ContactStore {

ReadResult<std::optional<ContactRecord>> read(Database &db, qint64 id, QDate today,
                                              const QString &addressSoundFile, bool soundOn)
{
    using Result = ReadResult<std::optional<ContactRecord>>;
    ReadResult<std::optional<Row>> row = db.readById(AddressBookTable, id);
    if (row.failed())
        return Result::failure(row.error());
    if (!row->has_value())
        return Result(std::nullopt);
    ReadResult<QList<Row>> fields = db.addressBookFields(id);
    // A failed read of the fields fails the whole read. A record handed out without them would
    // lose its stored fields at the next save, which writes them anew.
    if (fields.failed())
        return Result::failure(fields.error());
    return Result(ContactRecord::fromRow(**row, *fields, today, addressSoundFile, soundOn));
}

ContactSaveResult save(Database &db, const ContactRecord &record, const SaveOptions &options)
{
    ContactSaveResult result;
    // Checked before the transaction opens, so this refusal has nothing to undo.
    if (const int unnamed = record.fields.firstUnnamedValue(); unnamed >= 0) {
        result.outcome = ContactSaveResult::UnnamedValue;
        result.row = unnamed;
        return result;
    }
    // Reads the error from the database object for every failure, including those of
    // `ContactWriter`, whose `fail` copies its text there.
    auto failed = [&] {
        result.outcome = ContactSaveResult::Failed;
        result.error = db.lastError();
        return result;
    };

    Transaction transaction(db);
    if (!transaction.isActive())
        return failed();
    const bool append = options.asNew || !record.id;
    std::optional<Row> stored;
    // The stored row is read inside the transaction. It shows whether the record still exists, and
    // supplies the snoozed moment and the present folder further down.
    if (!append) {
        ReadResult<std::optional<Row>> read = db.readById(AddressBookTable, *record.id);
        if (read.failed())
            return failed();
        if (!read->has_value()) {
            result.outcome = ContactSaveResult::RowGone;
            return result;
        }
        stored = **read;
    }

    RowValues values;
    // Folder and type are set only for a new row; an edit leaves both out of its values, so saving
    // does not move the record.
    if (append) {
        if (!record.ownerId.isEmpty())
            values.setText(QStringLiteral("OwnerID"), record.ownerId);
        values.setText(QStringLiteral("Type"), QStringLiteral("1"));
    }
    values.setText(QStringLiteral("Title"), record.title);
    values.setBlob(QStringLiteral("Description"), record.description);
    if (record.photo.isEmpty())
        values.setNull(QStringLiteral("Photo"));
    else
        values.setBlob(QStringLiteral("Photo"), record.photo);
    values.setText(QStringLiteral("Email"), record.email);
    values.setText(QStringLiteral("Internet"), record.internet);
    // A damaged stored birthday the user left unticked stays as stored, and so does its reminder.
    const bool keepDamaged = record.birthdayDamaged && !record.birthdayTicked && !append;
    if (record.birthdayTicked)
        values.setMoment(QStringLiteral("Birthday"), Moment::fromDate(record.birthDate));
    else if (!keepDamaged)
        values.setNull(QStringLiteral("Birthday"));
    const QDate today = options.now.date();
    if (record.hasReminder()) {
        // A snoozed reminder keeps its moment, as long as one is stored.
        const bool keepSnoozed = record.snoozed && stored && stored->optionalMoment(QStringLiteral("Remind"));
        if (!keepSnoozed)
            values.setMoment(QStringLiteral("Remind"),
                             FirstBirthdayReminder::compute(record.birthDate, record.amount, record.weeks, today));
        values.setText(QStringLiteral("Remind_Again"), yesNo(keepSnoozed));
        // A row stored with "L" also goes back to "Y" here.
        values.setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
        values.setInt(QStringLiteral("Remind_Before"), std::clamp(record.amount, 0, 100));
        values.setText(QStringLiteral("Remind_Before_Val"), record.weeks ? QStringLiteral("1") : QStringLiteral("0"));
        values.setText(QStringLiteral("Alarm_Action"), record.alarm.alarmAction);
        values.setText(QStringLiteral("Alarm_Tasks"), record.alarm.alarmTasksText());
        values.setText(QStringLiteral("Play_Sound"), record.alarm.playSound);
        values.setText(QStringLiteral("Sound_File"), record.alarm.soundFile);
    } else if (!keepDamaged) {
        values.setNull(QStringLiteral("Remind"));
        values.setText(QStringLiteral("Remind_Check"), QStringLiteral("N"));
        values.setText(QStringLiteral("Remind_Again"), QStringLiteral("N"));
        values.setInt(QStringLiteral("Remind_Before"), 0);
        for (const char *column : {"Remind_Before_Val", "Alarm_Action", "Alarm_Tasks", "Play_Sound", "Sound_File"})
            values.setText(QLatin1String(column), QString());
    }
    values.setMoment(QStringLiteral("Modified"), options.now);

    qint64 id = 0;
    QString owner;
    if (append) {
        const std::optional<qint64> added = db.append(AddressBookTable, values);
        if (!added)
            return failed();
        id = *added;
        owner = record.ownerId;
    } else {
        id = *record.id;
        if (db.updateById(AddressBookTable, id, values) != WriteResult::Ok)
            return failed();
        // The folder comes from the stored row, not from the record: the row may have been moved
        // since the editor read it, and the folders to open are those above its present place.
        owner = stored->text(QStringLiteral("OwnerID"));
    }

    // The fields are written anew, numbered densely, and the custom title follows them.
    QList<ContactFieldValue> fields;
    for (const ContactField &f : record.fields.rows()) {
        // A nameless field can be dropped without loss, since one with a value was refused at the
        // start. Because skipped fields take no number, three fields with an empty middle one are
        // stored as 1 and 2 when empty fields are deleted.
        if (f.name.isEmpty() || (f.value.isEmpty() && options.deleteEmptyFields))
            continue;
        fields.append({f.name, FieldList::contentsOf(f.value), f.asTitle, std::nullopt});
    }
    ContactWriter writer(db);
    // Used for new rows too, so fields left under the same ID by an earlier record are removed
    // first.
    if (!writer.replaceFields(id, record.title, fields))
        return failed();
    if (options.openAncestors && !openAncestors(db, owner))
        return failed();
    if (!transaction.commit())
        return failed();
    // The ID is handed out only after the commit; a failed save leaves it 0.
    result.outcome = ContactSaveResult::Saved;
    result.id = id;
    return result;
}

} // namespace ContactStore
