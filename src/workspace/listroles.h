#pragma once

#include <Qt>

// The data roles the four workspace lists share, so one view and one delegate draw them all.
namespace ListRoles {
inline constexpr int Sort = Qt::UserRole;    // what a column sorts by
inline constexpr int Flag = Qt::UserRole + 1; // the day list's raw flags
inline constexpr int Id = Qt::UserRole + 2;   // the row's record ID; invalid on an empty row
inline constexpr int Picture = Qt::UserRole + 3; // list picture of the cell (ListPicture), -1 none
inline constexpr int Active = Qt::UserRole + 4;  // a left click on the cell acts (hand cursor)
inline constexpr int Struck = Qt::UserRole + 5;  // the row is drawn struck out and grey
} // namespace ListRoles

// The pictures of the lists, by their stable numbers.
namespace ListPicture {
enum : int {
    None = -1,
    HighPriority = 0,
    LowPriority = 1,
    Completed = 14,
    Recurring = 15,
    Email = 18,
    Web = 19,
    DetailsHeader = 20,
    HasText = 21,
    TitleDecoration = 25,
    NoReminder = 26,
    Reminder = 27,
    NoText = 28,
    Location = 29,
    Login = 30,
};
} // namespace ListPicture
