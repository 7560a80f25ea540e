#pragma once

#include "data/moment.h"

#include <QDate>

// The first birthday reminder of a contact, computed when the contact is saved; the birthday
// reminder window computes each later one after a firing.
namespace FirstBirthdayReminder {

// The birthday of `birth` in `year`; 29 February is 1 March in a common year.
QDate birthdayIn(QDate birth, int year);
// The first birthday on or after `today`.
QDate nextBirthday(QDate birth, QDate today);
// The next birthday less the lead (amount days, or weeks when `weeks`), but never before today,
// at 08:00:00.546. A birthday only a few days ahead with a longer lead is thus reminded today,
// never skipped for the one a year later.
Moment compute(QDate birth, int amount, bool weeks, QDate today);

} // namespace FirstBirthdayReminder
