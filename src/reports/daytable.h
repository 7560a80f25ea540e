#pragma once

// The appointments of each day of a period, for the appointments report. The period is read with
// one range query; the recurrence engine decides which candidate rows occur on each day.

#include "appointments/dayoccurrences.h"
#include "data/moment.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class Database;

struct DayTableRow
{
    qint64 id = 0;
    QString title;
    Moment begin; // of the occurrence listed on the day
    Moment end;
    QString priority; // as stored
    qint64 completion = 0;
    friend bool operator==(const DayTableRow &, const DayTableRow &) = default;
};

class DayTable
{
public:
    // Sort columns as the appointment lists report them.
    enum SortColumn { ByTitle = 0, ByPriority = 4, ByCompletion = 5, ByBegin = 8, ByEnd = 9 };

    // Reads the candidates of first..last once; none (with `error`) when the read failed.
    static std::optional<DayTable> read(Database &db, QDate first, QDate last, bool sundayFirst,
                                        QString *error = nullptr);
    explicit DayTable(QList<DayRangeRow> candidates, bool sundayFirst)
        : m_candidates(std::move(candidates)), m_sundayFirst(sundayFirst) {}

    // The appointments occurring on day, ascending by sortColumn (any other column: by begin);
    // equal keys by begin, then ID.
    QList<DayTableRow> rowsOf(QDate day, int sortColumn) const;

private:
    // Which candidates the engine covers on each of up to 64 days from m_windowStart: asked
    // once per row and window rather than once per row and day.
    void coverWindow(QDate day) const;

    QList<DayRangeRow> m_candidates;
    bool m_sundayFirst = false;
    mutable QDate m_windowStart;
    mutable QList<quint64> m_covered;
};
