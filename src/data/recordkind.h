#pragma once

// The kinds of record that links, Find results, the preview pop-up and stickers name by number.
enum class RecordKind { Appointment = 1, Address = 3, Password = 4, Note = 5 };

// The table that holds the records of a kind.
constexpr const char *recordTableName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Appointment: return "Tasks";
    case RecordKind::Address: return "AddressBook";
    case RecordKind::Password: return "Passwords";
    case RecordKind::Note: return "Notes";
    }
    return "";
}

// The time of day of day and week snoozes and of birthday reminders: 08:00:00.546, as the day
// fraction the stored data has always used (not exactly 8/24).
inline constexpr double ReminderTimeOfDay = 0.333339652774157;
