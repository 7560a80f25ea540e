/*
 * Decides which columns of a record go from one database file to another and builds the new row's
 * values from a source row. The lists of columnsOf() lead: namesOf() and positionsOf() are made
 * from them in the same order, so one index means one column in all three, and valuesOf() walks
 * them side by side. The lists are static locals, built on first use and shared afterwards, so the
 * references handed out stay valid.
 */
#include "exchange/recordcopy.h"

#include <cmath>

namespace RecordCopy {

namespace {

// The flag goes to every sticker column alike: columnsOf() passes true for passwords and false for
// the other kinds.
QList<Column> stickers(bool optional)
{
    QList<Column> out;
    for (const char *name : {"S_Visible", "S_Color", "S_Left", "S_Top", "S_Width", "S_Height", "S_OnTop",
                             "S_Transparency"})
        out.append({name, Carry::Stored, optional});
    return out;
}

QList<Column> reminders()
{
    QList<Column> out;
    for (const char *name : {"Remind", "Remind_Check", "Remind_Again", "Remind_Before", "Remind_Before_Val",
                             "Alarm_Action", "Alarm_Tasks", "Play_Sound", "Sound_File"})
        out.append({name});
    return out;
}

QList<Column> plain(std::initializer_list<const char *> names)
{
    QList<Column> out;
    for (const char *name : names)
        out.append({name});
    return out;
}

} // namespace

// Note leaves the switch and takes the return at the end, so a value outside the enum also gets
// the notes table.
QString tableOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Appointment:
        return QStringLiteral("Tasks");
    case RecordKind::Address:
        return QStringLiteral("AddressBook");
    case RecordKind::Password:
        return QStringLiteral("Passwords");
    case RecordKind::Note:
        break;
    }
    return QStringLiteral("Notes");
}

// Appointments carry OwnerID as stored, while the other three kinds reset it to the top level. The
// order here is the order of the new row's values, and namesOf() copies the names only once, so
// the lists must not depend on anything that changes at run time.
const QList<Column> &columnsOf(RecordKind kind)
{
    // Modified travels with notes only; CustomTitle is made again by the receiving file's rule.
    static const QList<Column> tasks = plain({"OwnerID", "Type", "Task", "B_Date", "End_Date", "Priority", "Completion"})
                                       + reminders()
                                       + plain({"Repeat", "Repeat_Count", "Per_Date", "Per_Type", "Description",
                                                "Count_Val", "Week_Days", "Day_M", "Month_Y", "W_NUM", "DOW"})
                                       + stickers(false);
    static const QList<Column> addresses = QList<Column>{{"OwnerID", Carry::TopLevel}} + plain({"Type", "State", "Title", "Photo"})
                                           + QList<Column>{{"Birthday", Carry::DatePart}}
                                           + plain({"Email", "Internet", "Description"}) + reminders()
                                           + stickers(false);
    static const QList<Column> passwords = QList<Column>{{"OwnerID", Carry::TopLevel}}
                                           + plain({"Type", "State", "Title", "Location", "UserNames", "AccountID",
                                                    "Passwords", "Description"})
                                           + stickers(true);
    static const QList<Column> notes = QList<Column>{{"OwnerID", Carry::TopLevel}}
                                       + plain({"Type", "State", "Title", "Notes", "Modified"}) + stickers(false);
    switch (kind) {
    case RecordKind::Appointment:
        return tasks;
    case RecordKind::Address:
        return addresses;
    case RecordKind::Password:
        return passwords;
    case RecordKind::Note:
        break;
    }
    return notes;
}

const QList<Column> &fieldColumns()
{
    static const QList<Column> fields = plain({"RNo", "FieldName", "Contents", "AsTitle"});
    return fields;
}

namespace {

// The column names of a kind as strings, made once: every copied row shares them.
const QStringList &namesOf(RecordKind kind)
{
    static const auto make = [](RecordKind k) {
        QStringList names;
        for (const Column &column : columnsOf(k))
            names.append(QLatin1String(column.name));
        return names;
    };
    static const QStringList tasks = make(RecordKind::Appointment);
    static const QStringList addresses = make(RecordKind::Address);
    static const QStringList passwords = make(RecordKind::Password);
    static const QStringList notes = make(RecordKind::Note);
    switch (kind) {
    case RecordKind::Appointment:
        return tasks;
    case RecordKind::Address:
        return addresses;
    case RecordKind::Password:
        return passwords;
    case RecordKind::Note:
        break;
    }
    return notes;
}

} // namespace

// Keeps a place for a missing column too: dropping the -1 would shift every later position onto
// the wrong column.
QList<int> positionsOf(RecordKind kind, const Row &sample)
{
    QList<int> positions;
    for (const QString &name : namesOf(kind))
        positions.append(sample.columnOf(name));
    return positions;
}

RowValues valuesOf(RecordKind kind, const Row &source) { return valuesOf(kind, source, positionsOf(kind, source)); }

// `positions` must come from positionsOf() for the same kind and a row of the same read; over many
// rows this saves the search by name on each one.
RowValues valuesOf(RecordKind kind, const Row &source, const QList<int> &positions)
{
    const QList<Column> &columns = columnsOf(kind);
    const QStringList &names = namesOf(kind);
    RowValues out;
    out.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &name = names.at(i);
        switch (columns.at(i).carry) {
        // The source value is not read at all.
        case Carry::TopLevel:
            out.addStored(name, QStringLiteral("0"));
            break;
        // The moment is a number whose whole part is the day: 36526.75 becomes 36526. A null or a
        // value that is no number passes through unchanged; without the null test, a null of a
        // numeric type could convert to 0 and turn into a real day.
        case Carry::DatePart: {
            QVariant value = source.value(positions.value(i, -1));
            bool ok = false;
            const double serial = value.toDouble(&ok);
            if (!value.isNull() && ok)
                value = std::floor(serial);
            out.addStored(name, value);
            break;
        }
        case Carry::Stored:
            out.addStored(name, source.value(positions.value(i, -1)));
            break;
        }
    }
    return out;
}

} // namespace RecordCopy
