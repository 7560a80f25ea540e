/*
 * Turns appointment rows into a bit mask of busy days and hands it to the workspace state. A flag
 * from the state starts the timer, and tick() calls start() to read the rows, then works through
 * them slice by slice. The state's generation number ties a run to the flag it answers. Both a
 * finished run and a failed read store marks, clear the dirty flag and emit marksReady().
 */
#include "workspace/monthmarks.h"

#include "workspace/workspacestate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMarks, "ambrell.workspace.marks")

namespace {
constexpr int ShownDays = MonthGrid::Columns * MonthGrid::Weeks;
}

quint64 markRows(const QList<DayRangeRow> &rows, qsizetype from, qsizetype to, QDate first, bool sundayFirst)
{
    quint64 marks = 0;
    // The masks are joined with OR, so a day covered by several rows is set once and slices can be
    // added up in turn.
    for (qsizetype i = from; i < to; ++i)
        marks |= RecurrenceRules::coveredDays(rows.at(i).recurrence, first, ShownDays, sundayFirst);
    return marks;
}

MonthMarks::MonthMarks(WorkspaceState &state, Reader read, std::function<void(bool)> dirty, QObject *parent)
    : QObject(parent), m_state(state), m_read(std::move(read)), m_dirty(std::move(dirty))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &MonthMarks::tick);
    m_state.setMarksFlagged([this] {
        if (m_dirty)
            m_dirty(true);
        m_timer.start();
    });
}

void MonthMarks::start()
{
    // Taken before the read, so that tick() can tell when the marks were flagged again after this
    // run began.
    m_generation = m_state.marksGeneration();
    m_grid = m_state.grid();
    m_next = 0;
    m_marks = 0;
    ++m_reads;
    auto rows = m_read(m_grid.firstShownDate(), m_grid.dateAt(MonthGrid::Weeks - 1, MonthGrid::Columns - 1));
    if (!rows) {
        // Not again at every idle moment: the month shows no marks until the next flag.
        qCWarning(lcMarks) << "the busy days could not be read; the calendar shows none";
        m_running = false;
        m_rows.clear();
        m_state.setMarks(m_generation, 0);
        if (m_dirty)
            m_dirty(false);
        emit marksReady();
        return;
    }
    m_rows = std::move(*rows);
    m_running = true;
}

void MonthMarks::tick()
{
    if (!m_running || m_generation != m_state.marksGeneration()) {
        // A successful start goes straight on to the first slice; a failed one has already
        // reported its empty result.
        start();
        if (!m_running)
            return;
    }
    // With 1200 rows and slices of 500, the runs end at 500, 1000 and 1200. An empty list finishes
    // in the same tick.
    const qsizetype to = qMin(m_rows.size(), m_next + m_sliceRows);
    m_marks |= markRows(m_rows, m_next, to, m_grid.firstShownDate(), m_grid.sundayFirst());
    m_next = to;
    if (m_next < m_rows.size()) {
        m_timer.start();
        return;
    }
    m_running = false;
    m_rows.clear();
    m_state.setMarks(m_generation, m_marks);
    if (m_dirty)
        m_dirty(false);
    emit marksReady();
}

void MonthMarks::finishNow()
{
    // tick() arms the timer again while rows remain, so the loop ends once a tick leaves it
    // stopped.
    while (m_timer.isActive()) {
        m_timer.stop();
        tick();
    }
}
