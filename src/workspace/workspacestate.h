#pragma once

// What the workspace keeps between user actions: the month calendar's selection and shown
// month, the list mode, the day the day list shows and the busy-day marks.

#include "controls/core/monthgrid.h"

#include <QDate>
#include <QString>

#include <functional>

class WorkspaceState
{
public:
    WorkspaceState(QDate today, bool sundayFirst);

    bool sundayFirst() const { return m_sundayFirst; }
    // `SelectedDate`: may lie in a neighbouring month shown in grey after a key move.
    QDate selectedDate() const { return m_selection.pickedDate(); }
    int shownYear() const { return m_selection.viewYear; }
    int shownMonth() const { return m_selection.viewMonth; }
    MonthGrid grid() const { return MonthGrid(shownYear(), shownMonth(), m_sundayFirst); }
    // The day the day view lists for the selection: the selected day, or the first shown day
    // when the selection is not among the shown cells.
    QDate dayOfSelection() const;

    // Steps the shown month by months (12 for a year); the selection follows, its day clamped to
    // the month's length. Nothing happens beyond the first and last month that can be shown.
    bool stepMonths(int months);
    // Selects a cell of the grid (column, week); the shown month stays. False (nothing selected)
    // for a grey day beyond the first or last month that can be shown.
    bool selectCell(int column, int week);
    // After a pick with the mouse: a day of a neighbouring month brings its month into view
    // (at most one step) and stays selected. True when the shown month changed.
    bool followSelection();
    // Shows the month of date and selects date (Go to today, open by ID, a drop). True when the
    // shown month changed.
    bool showDate(QDate date);

    // The week number shown beside a row of the grid.
    int weekNumber(int week) const { return weekNumberOfRow(grid(), week); }
    static int weekNumberOfRow(const MonthGrid &grid, int week);

    // `ListMode`: "Time" shows the time grid, anything else the day list.
    const QString &listMode() const { return m_listMode; }
    void setListMode(const QString &mode) { m_listMode = mode; }
    bool showsTimeGrid() const { return m_listMode == QLatin1String("Time"); }

    // The day the day view last listed. Commands on a listed occurrence act on this day, which
    // differs from the selection after the calendar's arrows.
    QDate shownDay() const { return m_shownDay; }
    void setShownDay(QDate day) { m_shownDay = day; }

    // The busy-day marks of the 42 cells: bit i is grid().firstShownDate() + i.
    quint64 marks() const { return m_marks; }
    bool isMarked(int column, int week) const { return m_marks >> (week * MonthGrid::Columns + column) & 1u; }
    // Every flag of the marks raises the generation, so a computation knows when it went stale.
    quint64 marksGeneration() const { return m_generation; }
    // Stores the result of a computation begun at generation; false (ignored) when it is stale.
    bool setMarks(quint64 generation, quint64 marks);
    // The marks must be computed again; a month change clears them at once, a data change keeps
    // them until the new ones are ready.
    void flagMarks(bool clear);
    // Called by every flagMarks, after the state has changed.
    void setMarksFlagged(std::function<void()> handler) { m_marksFlagged = std::move(handler); }

    // The days a stored moment holds: 0001-01-01 to 9999-12-31.
    static constexpr int FirstYear = 1;
    static constexpr int LastYear = 9999;
    static bool isShowable(QDate date) { return date.isValid() && date.year() >= FirstYear && date.year() <= LastYear; }

private:
    CalendarSelection m_selection;
    bool m_sundayFirst;
    QString m_listMode;
    QDate m_shownDay;
    quint64 m_marks = 0;
    quint64 m_generation = 0;
    std::function<void()> m_marksFlagged;
};
