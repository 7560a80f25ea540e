// Busy-day marks of one month grid and the single day test, over series of every code.
#include "appointments/recurrence.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// The order is shared: makeRows deals the codes out by i % 8, and BM_OccursOnDay takes its
// argument as an index here and strides by 8. A further code means changing those eights and the
// DenseRange too.
const RepeatCode AllCodes[] = {RepeatCode::Once, RepeatCode::EveryNDays, RepeatCode::EveryWeekday,
                               RepeatCode::Weekly, RepeatCode::MonthlyOnDay, RepeatCode::MonthlyOnWeekday,
                               RepeatCode::YearlyOnDay, RepeatCode::YearlyOnWeekday};

RecurrenceRow makeRow(RepeatCode code, QRandomGenerator &rng)
{
    RecurrenceRow row;
    // The anchor lies 0 to 1824 days after 1 January 2020, so the latest is 29 December 2024 and
    // every series begins before GridFirst.
    const Moment anchor = Moment::fromDate(QDate(2020, 1, 1)).value().addDays(rng.bounded(5 * 365));
    // Quarter-hour steps from 00:00 to 23:45. With lengths of 15 to 120 minutes, a late row can
    // run past midnight.
    row.begin = anchor.addMinutes(rng.bounded(24 * 4) * 15);
    row.end = row.begin.addMinutes(15 + rng.bounded(8) * 15);
    RecurrencePattern &p = row.pattern;
    p.repeat = code;
    p.countVal = 1 + rng.bounded(4);
    // 1 to 127 keeps the value within seven bits and never zero.
    p.weekDays = quint8(1 + rng.bounded(127));
    p.dayM = 1 + rng.bounded(31);
    p.monthY = 1 + rng.bounded(12);
    p.wNum = 1 + rng.bounded(5);
    p.dow = 1 + rng.bounded(7);
    // About one row in four gets an end date, up to 1094 days after its anchor, so some series are
    // over before the grid starts.
    if (rng.bounded(4) == 0) {
        p.perType = SeriesEnd::OnDate;
        p.perDate = anchor.addDays(rng.bounded(3 * 365));
    }
    return row;
}

std::vector<RecurrenceRow> makeRows(int count)
{
    // The fixed seed gives the same rows on every run. Adding or reordering a draw in makeRow
    // changes the rows that follow, and timings stop being comparable.
    QRandomGenerator rng(42);
    std::vector<RecurrenceRow> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(makeRow(AllCodes[i % 8], rng));
    return rows;
}

const QDate GridFirst(2025, 2, 24); // the first cell of March 2025 in a Monday-first grid

// The month calendar's marks: 42 cells, one busy flag each.
void BM_MonthMarks(benchmark::State &state)
{
    const std::vector<RecurrenceRow> rows = makeRows(int(state.range(0)));
    for (auto _ : state) {
        std::array<bool, 42> marks{};
        for (const RecurrenceRow &row : rows) {
            // Bit i stands for GridFirst plus i days, so bit 5 is 1 March 2025; the 42 cells fit
            // in the 64 bits.
            const quint64 days = RecurrenceRules::coveredDays(row, GridFirst, 42, false);
            for (int i = 0; i < 42; ++i)
                marks[size_t(i)] |= bool(days & (quint64(1) << i));
        }
        benchmark::DoNotOptimize(marks);
    }
}
BENCHMARK(BM_MonthMarks)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same marks asked day by day of the day test, for comparison.
void BM_MonthMarksByDayTest(benchmark::State &state)
{
    const std::vector<RecurrenceRow> rows = makeRows(int(state.range(0)));
    for (auto _ : state) {
        std::array<bool, 42> marks{};
        for (const RecurrenceRow &row : rows)
            for (int i = 0; i < 42; ++i)
                marks[size_t(i)] |= RecurrenceRules::occursOnDay(row, GridFirst.addDays(i), false).has_value();
        benchmark::DoNotOptimize(marks);
    }
}
BENCHMARK(BM_MonthMarksByDayTest)->Arg(10000)->Unit(benchmark::kMillisecond);

// One day test; the argument is the index of the code in AllCodes.
void BM_OccursOnDay(benchmark::State &state)
{
    const std::vector<RecurrenceRow> all = makeRows(8 * 64);
    std::vector<RecurrenceRow> rows;
    // Argument 3 picks rows 3, 11, 19 and so on, 64 rows that all carry AllCodes[3].
    for (size_t i = size_t(state.range(0)); i < all.size(); i += 8)
        rows.push_back(all[i]);
    size_t i = 0;
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RecurrenceRules::occursOnDay(rows[i], GridFirst.addDays(day), true));
        i = (i + 1) % rows.size();
        // 5 and 42 share no factor, so the day runs through all 42 cells before repeating: 0, 5,
        // ... 40, 3.
        day = (day + 5) % 42;
    }
    state.SetLabel(repeatCodeText(AllCodes[state.range(0)]).toStdString());
}
BENCHMARK(BM_OccursOnDay)->DenseRange(0, 7);

} // namespace

BENCHMARK_MAIN();
