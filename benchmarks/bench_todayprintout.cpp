// Cases of bench_reports: the Today printout of a month with 20 entries a day, built and laid out
// as pages. The build of 62 days should cost about twice that of 31 days (the agenda table is made
// at its final size, never grown row by row).
#include "reminders/todayagenda.h"
#include "reports/todaylayout.h"

#include <benchmark/benchmark.h>

#include <QTextDocument>

#include <memory>

namespace {

TodayAgenda monthAgenda(int days)
{
    TodayAgenda agenda{QStringLiteral("Today"), QStringLiteral("Month:  a long heading"), QStringLiteral("Calendar"),
                       QLocale(QLocale::English), {}};
    const QDate first(2026, 1, 1);
    for (int d = 0; d < days; ++d) {
        for (int e = 0; e < 20; ++e) {
            AgendaRow row;
            row.day = first.addDays(d);
            row.firstOfDay = e == 0;
            row.kind = e == 0 ? AgendaRow::Birthday : AgendaRow::Appointment;
            row.text = QStringLiteral("Entry %1 of day %2").arg(e).arg(d + 1);
            row.timeText = QStringLiteral("%1:00").arg(e % 24, 2, 10, QLatin1Char('0'));
            row.completed = e % 5 == 0;
            agenda.rows.append(row);
        }
    }
    return agenda;
}

void todayPrintoutBuild(benchmark::State &state)
{
    const TodayAgenda agenda = monthAgenda(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        TodayLayout::build(agenda, &document);
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(todayPrintoutBuild)->Arg(31)->Arg(62)->Unit(benchmark::kMillisecond);

// The page layout of the finished report of 31 days, the yardstick of its build.
void todayPrintoutPageLayout(benchmark::State &state)
{
    QTextDocument document;
    TodayLayout::build(monthAgenda(31), &document);
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(document.clone());
        copy->setPageSize(QSizeF(700, 1000));
        benchmark::DoNotOptimize(copy->pageCount());
    }
}
BENCHMARK(todayPrintoutPageLayout)->Unit(benchmark::kMillisecond);

} // namespace
