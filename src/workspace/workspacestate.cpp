#include "workspace/workspacestate.h"

#include <QPoint>

WorkspaceState::WorkspaceState(QDate today, bool sundayFirst)
    : m_selection(CalendarSelection::on(today)), m_sundayFirst(sundayFirst)
{
}

QDate WorkspaceState::dayOfSelection() const
{
    const MonthGrid g = grid();
    return g.cellOf(selectedDate()) ? selectedDate() : g.firstShownDate();
}

bool WorkspaceState::stepMonths(int months)
{
    const int index = shownYear() * 12 + shownMonth() - 1 + months;
    if (index < FirstYear * 12 || index > LastYear * 12 + 11)
        return false;
    m_selection.stepMonth(months);
    flagMarks(true);
    return true;
}

bool WorkspaceState::selectCell(int column, int week)
{
    const QDate date = grid().dateAt(week, column);
    if (!isShowable(date))
        return false;
    m_selection.pickYear = date.year();
    m_selection.pickMonth = date.month();
    m_selection.pickDay = date.day();
    return true;
}

bool WorkspaceState::followSelection()
{
    const int picked = m_selection.pickYear * 12 + m_selection.pickMonth;
    const int shown = shownYear() * 12 + shownMonth();
    if (picked == shown)
        return false;
    // A grey day is at most one month away, and the step keeps its day in the month it shows.
    return stepMonths(picked < shown ? -1 : 1);
}

bool WorkspaceState::showDate(QDate date)
{
    if (!isShowable(date))
        return false;
    const bool monthChanged = date.year() != shownYear() || date.month() != shownMonth();
    m_selection.showDate(date);
    if (monthChanged)
        flagMarks(true);
    return monthChanged;
}

namespace {

int weekdaySundayOne(QDate date) { return date.dayOfWeek() % 7 + 1; }

// The Saturday before week 1 of a Sunday-first year: week 1 holds 1 January when that day is a
// Sunday to Wednesday, else it is the week after.
QDate saturdayBeforeWeekOne(int year)
{
    const QDate jan1(year, 1, 1);
    const int w = weekdaySundayOne(jan1);
    return w < 5 ? jan1.addDays(-w) : jan1.addDays(7 - w);
}

} // namespace

int WorkspaceState::weekNumberOfRow(const MonthGrid &grid, int week)
{
    const QDate last = grid.dateAt(week, MonthGrid::Columns - 1);
    if (!grid.sundayFirst())
        return last.weekNumber(); // the row's Sunday: ISO 8601
    const int n = int(saturdayBeforeWeekOne(last.year()).daysTo(last) / 7);
    if (n > 0)
        return n;
    // The row holds a 1 January that fell on Thursday to Saturday: the previous year's last week.
    const QDate dec31(last.year() - 1, 12, 31);
    const QDate lastSaturday = dec31.addDays(7 - weekdaySundayOne(dec31));
    return int(saturdayBeforeWeekOne(last.year() - 1).daysTo(lastSaturday) / 7);
}

bool WorkspaceState::setMarks(quint64 generation, quint64 marks)
{
    if (generation != m_generation)
        return false;
    m_marks = marks;
    return true;
}

void WorkspaceState::flagMarks(bool clear)
{
    if (clear)
        m_marks = 0;
    ++m_generation;
    if (m_marksFlagged)
        m_marksFlagged();
}
