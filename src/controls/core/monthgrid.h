#pragma once

#include <QColor>
#include <QDate>
#include <QList>

#include <optional>

// Six weeks of a month as a grid of 7 columns, the layout shared by the drop-down calendar and
// the workspace's month calendar. Week 0 starts with the first day of the week that holds the
// 1st (the 1st itself when the month starts on the first weekday); columns run Sunday to
// Saturday when the week starts on Sunday, Monday to Sunday otherwise.
class MonthGrid
{
public:
    static constexpr int Columns = 7;
    static constexpr int Weeks = 6;

    MonthGrid(int year, int month, bool sundayFirst);

    int year() const { return m_year; }
    int month() const { return m_month; }
    bool sundayFirst() const { return m_sundayFirst; }

    QDate firstShownDate() const { return m_firstShown; }
    QDate dateAt(int week, int column) const { return m_firstShown.addDays(7 * week + column); }
    bool inMonth(QDate date) const { return date.year() == m_year && date.month() == m_month; }
    // Column (x) and week (y) of a date among the 42 shown, if shown.
    std::optional<QPoint> cellOf(QDate date) const;

    // Column of a weekday (1 = Monday .. 7 = Sunday, as QDate::dayOfWeek).
    static int columnOfWeekday(int dayOfWeek, bool sundayFirst);
    // Index into the seven short day names (0 = Monday .. 6 = Sunday) shown over a column.
    static int dayNameIndexOfColumn(int column, bool sundayFirst);

private:
    int m_year;
    int m_month;
    bool m_sundayFirst;
    QDate m_firstShown;
};

// The month shown and the date selected in a month calendar, with its month stepping: the
// selected day follows the shown month and is clamped to its length (and not restored when a
// later step reaches a longer month).
struct CalendarSelection
{
    int viewYear = 0;
    int viewMonth = 0;
    int pickYear = 0;
    int pickMonth = 0;
    int pickDay = 0;

    static CalendarSelection on(QDate date);
    QDate pickedDate() const { return QDate(pickYear, pickMonth, pickDay); }
    // Steps the shown month by delta months (across years) and moves the selection with it.
    void stepMonth(int delta);
    // Shows the month of date and selects it.
    void showDate(QDate date);
};

// The day a selected day becomes in another month: 29th/30th/31st clamp to the month's length.
int clampedDay(int year, int month, int day);

// The 25 rows of the grey strip behind the calendars' title rows, top to bottom.
const QList<QColor> &calendarTitleStripColors();
