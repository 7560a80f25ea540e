/*
 * Lists the appointments of single days out of candidates read once for the whole period. rowsOf()
 * has coverWindow() prepare a 64-bit day mask for each candidate, skips those whose bit is clear,
 * asks the recurrence engine for the exact occurrence of the rest and sorts the result. The masks
 * are cached in mutable members, so const calls change shared state; asking for days in ascending
 * order makes the best use of them.
 */
#include "reports/daytable.h"

#include "data/database.h"

#include <algorithm>

std::optional<DayTable> DayTable::read(Database &db, QDate first, QDate last, bool sundayFirst, QString *error)
{
    std::optional<QList<DayRangeRow>> rows = readDayRange(db, first, last);
    if (!rows) {
        if (error)
            *error = db.lastError();
        return std::nullopt;
    }
    return DayTable(std::move(*rows), sundayFirst);
}

void DayTable::coverWindow(QDate day) const
{
    constexpr int WindowDays = 64;
    // A window starting on 1 March serves days up to 3 May, 63 days on; an earlier or later day
    // starts a new window at itself.
    if (m_windowStart.isValid() && day >= m_windowStart && m_windowStart.daysTo(day) < WindowDays)
        return;
    m_windowStart = day;
    m_covered.resize(m_candidates.size());
    for (qsizetype i = 0; i < m_candidates.size(); ++i)
        m_covered[i] = RecurrenceRules::coveredDays(m_candidates.at(i).recurrence, day, WindowDays, m_sundayFirst);
}

QList<DayTableRow> DayTable::rowsOf(QDate day, int sortColumn) const
{
    QList<DayTableRow> out;
    coverWindow(day);
    // coverWindow() keeps the distance within 0..63, as the shift needs; 5 March in a window from
    // 1 March is bit 4. The one must be 64 bits wide for the upper days.
    const quint64 bit = quint64(1) << m_windowStart.daysTo(day);
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        if (!(m_covered.at(i) & bit))
            continue;
        const DayRangeRow &row = m_candidates.at(i);
        const std::optional<Occurrence> occurrence = RecurrenceRules::occursOnDay(row.recurrence, day, m_sundayFirst);
        // The mask only narrows the candidates; the engine may still find no occurrence on the
        // day.
        if (!occurrence)
            continue;
        out.append({row.id, row.title, occurrence->begin, occurrence->end, row.priority, row.completion});
    }
    const auto byBegin = [](const DayTableRow &a, const DayTableRow &b) {
        // The id settles equal begins, since std::sort does not keep the order of equal rows.
        return a.begin != b.begin ? a.begin < b.begin : a.id < b.id;
    };
    const auto compare = [&](const DayTableRow &a, const DayTableRow &b) {
        switch (sortColumn) {
        case ByTitle: {
            const int c = a.title.compare(b.title, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : byBegin(a, b);
        }
        case ByEnd: return a.end != b.end ? a.end < b.end : byBegin(a, b);
        case ByPriority: {
            // A stored priority that is not a number converts to 0 and sorts with the zeros.
            const int pa = a.priority.toInt(), pb = b.priority.toInt();
            return pa != pb ? pa < pb : byBegin(a, b);
        }
        case ByCompletion: return a.completion != b.completion ? a.completion < b.completion : byBegin(a, b);
        default: return byBegin(a, b);
        }
    };
    std::sort(out.begin(), out.end(), compare);
    return out;
}
