#pragma once

#include "data/moment.h"

// The units of the snooze list, in the order of its items.
enum class SnoozeUnit { Minutes = 0, Hours = 1, Days = 2, Weeks = 3 };

// Snoozes by days and weeks land at this time of day (0.333339652774157 of a day as stored).
inline constexpr qint64 ReminderTimeOfDayMs = 28800546;

// The moment a snoozed reminder fires again: now cut to the whole minute plus minutes or hours,
// or the day plus days or weeks at `ReminderTimeOfDayMs`. Amounts are clamped to 1..100.
Moment computeSnoozeMoment(Moment now, int amount, SnoozeUnit unit);
