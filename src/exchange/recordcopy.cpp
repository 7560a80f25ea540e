#include "exchange/recordcopy.h"

#include <cmath>

namespace RecordCopy {

namespace {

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

RowValues valuesOf(RecordKind kind, const Row &source)
{
    RowValues out;
    for (const Column &column : columnsOf(kind)) {
        const QString name = QLatin1String(column.name);
        switch (column.carry) {
        case Carry::TopLevel:
            out.setText(name, QStringLiteral("0"));
            break;
        case Carry::DatePart: {
            QVariant value = source.rawValue(name);
            bool ok = false;
            const double serial = value.toDouble(&ok);
            if (!value.isNull() && ok)
                value = std::floor(serial);
            out.setStored(name, value);
            break;
        }
        case Carry::Stored:
            out.setStored(name, source.rawValue(name));
            break;
        }
    }
    return out;
}

} // namespace RecordCopy
