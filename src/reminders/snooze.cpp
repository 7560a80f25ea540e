/*
 * Turns a snooze choice into the moment it ends, counted from a whole minute.
 */
#include "reminders/snooze.h"

#include <algorithm>

Moment computeSnoozeMoment(Moment now, int amount, SnoozeUnit unit)
{
    const qint64 n = std::clamp(amount, 1, 100);
    // Drops seconds and milliseconds: 10:15:42.300 plus 5 minutes gives 10:20:00.000.
    const Moment base = Moment::fromMSecs(now.msecs() - now.msOfDay() % 60000);
    switch (unit) {
    case SnoozeUnit::Minutes:
        return base.addMinutes(n);
    case SnoozeUnit::Hours:
        return base.addMinutes(60 * n);
    case SnoozeUnit::Days:
        // Replaces the time of day, so one day from 23:50 is next morning.
        return base.dateOf().addDays(n).addMSecs(ReminderTimeOfDayMs);
    case SnoozeUnit::Weeks:
        return base.dateOf().addDays(7 * n).addMSecs(ReminderTimeOfDayMs);
    }
    return base.addMinutes(n);
}
