/*
 * Finds the day of a contact's next birthday and moves it back by the lead time to get the first
 * reminder.
 */
#include "addressbook/firstbirthdayreminder.h"

#include "data/recordkind.h"

#include <algorithm>

namespace FirstBirthdayReminder {

QDate birthdayIn(QDate birth, int year)
{
    if (birth.month() == 2 && birth.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 3, 1);
    return QDate(year, birth.month(), birth.day());
}

QDate nextBirthday(QDate birth, QDate today)
{
    const QDate thisYear = birthdayIn(birth, today.year());
    return thisYear >= today ? thisYear : birthdayIn(birth, today.year() + 1);
}

Moment compute(QDate birth, int amount, bool weeks, QDate today)
{
    const int lead = std::clamp(amount, 0, 100) * (weeks ? 7 : 1);
    // For a birthday on 10 March, a lead of one week and today 5 March, the subtraction gives 3
    // March and the maximum makes it 5 March.
    const QDate day = std::max(nextBirthday(birth, today).addDays(-lead), today);
    return Moment::fromSerialDay(serialDayOf(day)).addMSecs(Moment::fromSerial(ReminderTimeOfDay).msecs());
}

} // namespace FirstBirthdayReminder
