#pragma once

// The busy-day marks of the month calendar, computed away from user actions: a flag of the marks
// arms a 0 ms timer; the run reads the shown weeks' rows once and marks their days a slice of
// rows at a time, letting events run between slices. A flag during a run (a navigation or a
// saved change) starts it again, so its result is never stale.

#include "appointments/dayoccurrences.h"
#include "controls/core/monthgrid.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class WorkspaceState;

// The marks of rows among the 42 days from first (bit i = first + i).
quint64 markRows(const QList<DayRangeRow> &rows, qsizetype from, qsizetype to, QDate first, bool sundayFirst);
inline quint64 computeMonthMarks(const QList<DayRangeRow> &rows, const MonthGrid &grid)
{
    return markRows(rows, 0, rows.size(), grid.firstShownDate(), grid.sundayFirst());
}

class MonthMarks : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<std::optional<QList<DayRangeRow>>(QDate first, QDate last)>;
    // `dirty` sets `MarksDirty`. Installs itself as the state's marks-flagged handler.
    MonthMarks(WorkspaceState &state, Reader read, std::function<void(bool)> dirty, QObject *parent = nullptr);

    void setSliceRows(int rows) { m_sliceRows = qMax(1, rows); }
    bool isRunning() const { return m_timer.isActive() || m_running; }
    // Runs what is left of a pending run at once, e.g. before the calendar first shows, where
    // slices would only paint the month a second time when they end.
    void finishNow();
    int reads() const { return m_reads; }

signals:
    // New marks are in the state: repaint.
    void marksReady();

private:
    void tick();
    void start();

    WorkspaceState &m_state;
    Reader m_read;
    std::function<void(bool)> m_dirty;
    QTimer m_timer;
    bool m_running = false;
    quint64 m_generation = 0;
    MonthGrid m_grid{2000, 1, true};
    QList<DayRangeRow> m_rows;
    qsizetype m_next = 0;
    quint64 m_marks = 0;
    int m_sliceRows = 500;
    int m_reads = 0;
};
