#pragma once

#include "../appointments/tasksdb.h"

// An address-book record born on `birthday`, its reminder armed at `remind` with a lead of
// `lead` days (or weeks).
inline RowValues contactRow(const QString &title, std::optional<QDate> birthday, std::optional<Moment> remind,
                            int lead = 0, bool weeks = false)
{
    RowValues row;
    row.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("OwnerID"), QString());
    row.setText(QStringLiteral("Title"), title);
    if (birthday)
        row.setMoment(QStringLiteral("Birthday"), Moment::fromDate(*birthday).value());
    if (remind)
        row.setMoment(QStringLiteral("Remind"), *remind).setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"));
    row.setInt(QStringLiteral("Remind_Before"), lead)
        .setText(QStringLiteral("Remind_Before_Val"), weeks ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

inline qint64 storeContact(Database &db, const RowValues &row)
{
    const std::optional<qint64> id = db.append(QStringLiteral("AddressBook"), row);
    if (!id)
        qFatal("cannot store a contact: %s", qPrintable(db.lastError()));
    return *id;
}

// 08:00:00.546 of a day, the time of birthday reminders.
inline Moment reminderOn(int y, int m, int d)
{
    return Moment::fromDate(QDate(y, m, d))->addMSecs(28800546);
}
