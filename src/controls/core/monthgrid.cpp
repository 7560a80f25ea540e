/*
 * Does the date arithmetic of a month calendar: which date sits in which cell, and how the
 * selection moves between months. MonthGrid derives its cells from a single stored date, the first
 * one shown. CalendarSelection keeps the shown and the picked month in step, using clampedDay() to
 * keep the day valid.
 */
#include "controls/core/monthgrid.h"

#include <QPoint>

MonthGrid::MonthGrid(int year, int month, bool sundayFirst)
    : m_year(year), m_month(month), m_sundayFirst(sundayFirst)
{
    const QDate first(year, month, 1);
    // Goes back to the start of the week: a 1st on a Wednesday (3) goes back 3 days when weeks
    // start on Sunday, 2 when on Monday.
    m_firstShown = first.addDays(-columnOfWeekday(first.dayOfWeek(), sundayFirst));
}

std::optional<QPoint> MonthGrid::cellOf(QDate date) const
{
    const qint64 offset = m_firstShown.daysTo(date);
    if (offset < 0 || offset >= Columns * Weeks)
        return std::nullopt;
    return QPoint(int(offset % Columns), int(offset / Columns));
}

int MonthGrid::columnOfWeekday(int dayOfWeek, bool sundayFirst)
{
    // Sunday is 7, so % 7 puts it in column 0 and leaves Monday to Saturday at 1 to 6.
    return sundayFirst ? dayOfWeek % 7 : dayOfWeek - 1;
}

int MonthGrid::dayNameIndexOfColumn(int column, bool sundayFirst)
{
    return sundayFirst ? (column + 6) % 7 : column;
}

CalendarSelection CalendarSelection::on(QDate date)
{
    CalendarSelection s;
    s.showDate(date);
    return s;
}

void CalendarSelection::stepMonth(int delta)
{
    // Counting months from zero lets plain division carry the year: January 2024 less one is
    // 24287, which gives 2023 and month 12.
    int index = viewYear * 12 + (viewMonth - 1) + delta;
    viewYear = index / 12;
    viewMonth = index % 12 + 1;
    pickYear = viewYear;
    pickMonth = viewMonth;
    // Clamped after the month is set, as the limit depends on it: 31 January stepped by one
    // becomes 28 or 29 February.
    pickDay = clampedDay(pickYear, pickMonth, pickDay);
}

void CalendarSelection::showDate(QDate date)
{
    viewYear = pickYear = date.year();
    viewMonth = pickMonth = date.month();
    pickDay = date.day();
}

int clampedDay(int year, int month, int day)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && day > 28)
        return QDate::isLeapYear(year) ? 29 : 28;
    // February is settled above and a 30th fits the other months, so only a 31st needs the table.
    if (day > 30)
        return lengths[month - 1];
    return day;
}

const QList<QColor> &calendarTitleStripColors()
{
    static const QList<QColor> colors = {
        {205, 205, 205}, {209, 209, 209}, {212, 213, 213}, {216, 217, 217}, {219, 221, 222},
        {223, 225, 226}, {226, 229, 230}, {230, 233, 234}, {234, 237, 238}, {237, 241, 242},
        {240, 245, 246}, {244, 248, 250}, {247, 252, 254}, {244, 249, 250}, {241, 245, 246},
        {237, 241, 243}, {234, 237, 239}, {230, 233, 234}, {227, 229, 230}, {223, 226, 226},
        {220, 222, 223}, {216, 218, 218}, {213, 214, 214}, {210, 210, 210}, {206, 206, 206},
    };
    return colors;
}
