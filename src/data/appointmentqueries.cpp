#include "data/appointmentqueries.h"

#include "data/database.h"

Moment oldAppointmentsCutoff(Moment now, int amount, std::optional<AgeUnit> unit)
{
    if (!unit)
        return Moment();
    switch (*unit) {
    case AgeUnit::Years: return now.addMonths(-12 * amount);
    case AgeUnit::Months: return now.addMonths(-amount);
    case AgeUnit::Days: return now.addDays(-amount);
    }
    return Moment();
}

int deleteOldAppointments(Database &db, Moment cutoff)
{
    // "on or before the cutoff's day" is "before the day after it".
    const double dayAfter = double(cutoff.serialDay() + 1);
    int deleted = 0;
    if (!db.exec(QStringLiteral("DELETE FROM Tasks WHERE (Repeat = '0' AND End_Date < ?) "
                                "OR (Repeat <> '0' AND Per_Date IS NOT NULL AND Per_Date < ?)"),
                 {dayAfter, dayAfter}, &deleted))
        return -1;
    return deleted;
}

Cursor queryDayRange(Database &db, qint64 firstDay, qint64 lastDay)
{
    // Single appointments: an appointment that ends on or after the first day began at most the
    // longest stored length before it, which bounds the begin from below so that an index range
    // answers instead of a scan. The small margin covers rounding of the stored fractions.
    static const QString sql = QStringLiteral(
        "SELECT * FROM Tasks WHERE Repeat = '0' AND B_Date < ? AND End_Date >= ? "
        "AND B_Date >= ? - (SELECT max(0, ifnull(max(End_Date - B_Date), 0)) FROM Tasks WHERE Repeat = '0') - 1e-6 "
        "UNION ALL "
        "SELECT * FROM Tasks WHERE Repeat <> '0' AND B_Date < ? "
        "AND (Per_Date IS NULL OR Per_Date + (End_Date - B_Date) + 1 >= ?)");
    const double end = double(lastDay + 1);
    const double first = double(firstDay);
    return db.select(sql, {end, first, first, end, first});
}
