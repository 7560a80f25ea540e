#pragma once

#include "data/moment.h"

#include <QString>

// Sizes of a sample database; the defaults are the benchmark's.
struct SampleSizes
{
    int appointments = 20000; // of which `series` are recurring series
    int series = 2000;
    int contacts = 5000;
    int passwords = 2000;
    int notes = 2000;
    quint32 seed = 20250301;
};

// Writes a new database at path (which must not exist) filled with realistic records around
// `today`: single appointments from three years back to a year ahead, recurring series of every
// code with consistent pattern and end columns, armed and given reminders, address-book records
// with free fields, birthdays and birthday reminders, passwords and notes, in folders.
bool writeSampleDatabase(const QString &path, const SampleSizes &sizes, Moment today, QString *error);
