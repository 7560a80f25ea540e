// The print preview over a report of about 290 pages: opening it (the page layout and the first
// page painted) against the layout alone, one page at 100 %, a zoom change and a page step.
#include "benchmain.h"
#include "reports/reportpaginator.h"
#include "reports/reportstyles.h"
#include "reports/ui/previewpages.h"
#include "richtext/richdocument.h"

#include "reportsample.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {
// Fixed, so that the paginators in each run get the same date and time instead of the clock's.
const QDate Day(2026, 3, 14);
const QTime Time(10, 30);

// The first call fills the document and later calls find it no longer empty, so the benchmarks
// share one report.
QTextDocument &report()
{
    static QTextDocument document;
    if (document.isEmpty())
        fillTableReport(document, 5600);
    return document;
}

// Local to the function so that the printer is made at the first call, once main has an
// application object; at namespace scope it would be constructed before main, and QPrinter needs
// the application.
QPrinter &printer()
{
    static QPrinter device(QPrinter::HighResolution);
    return device;
}

void layoutAlone(benchmark::State &state)
{
    for (auto _ : state) {
        ReportPaginator pages(report(), printer(), PrintSettings(), Day, Time);
        benchmark::DoNotOptimize(pages.pageCount());
    }
}
BENCHMARK(layoutAlone)->Unit(benchmark::kMillisecond);

void openPreview(benchmark::State &state)
{
    for (auto _ : state) {
        ReportPaginator pages(report(), printer(), PrintSettings(), Day, Time);
        // Declared after the paginator, so it is destroyed first and never outlives the pages it
        // points to.
        PreviewPages view;
        view.resize(760, 520);
        view.setPages(&pages, printer().logicalDpiX());
        view.setCurrentPage(1);
        // grab() paints the viewport at once, without the view being shown, which puts the
        // painting inside the timing.
        benchmark::DoNotOptimize(view.viewport()->grab());
        state.counters["pages"] = pages.pageCount();
    }
}
BENCHMARK(openPreview)->Unit(benchmark::kMillisecond);

struct OpenView
{
    // The order of these two members matters: the view is given a pointer to the paginator, so the
    // paginator must be constructed first and destroyed last.
    ReportPaginator pages{report(), printer(), PrintSettings(), Day, Time};
    PreviewPages view;
    OpenView()
    {
        view.resize(760, 520);
        view.setPages(&pages, printer().logicalDpiX());
        view.setCurrentPage(1);
    }
};

void pageAt100(benchmark::State &state)
{
    OpenView open;
    open.view.setPercent(100);
    // The loop advances before painting, so the first timed page is 2; with 290 pages, 290 % 290 +
    // 1 leads back to page 1.
    int page = 1;
    for (auto _ : state) {
        // A page not painted before.
        page = page % open.pages.pageCount() + 1;
        open.view.setCurrentPage(page);
        benchmark::DoNotOptimize(open.view.viewport()->grab());
    }
}
BENCHMARK(pageAt100)->Unit(benchmark::kMillisecond);

void zoomChange(benchmark::State &state)
{
    OpenView open;
    int step = 0;
    for (auto _ : state) {
        // Alternates so that no iteration sets the zoom already in force: step 1 gives 75, step 2
        // gives 150.
        open.view.setPercent(++step % 2 ? 75 : 150);
        benchmark::DoNotOptimize(open.view.viewport()->grab());
    }
}
BENCHMARK(zoomChange)->Unit(benchmark::kMillisecond);

// Walks the pages as pageAt100 does, but sets no percentage, so the view keeps the zoom it opened
// with.
void pageStep(benchmark::State &state)
{
    OpenView open;
    int page = 1;
    for (auto _ : state) {
        page = page % open.pages.pageCount() + 1;
        open.view.setCurrentPage(page);
        benchmark::DoNotOptimize(open.view.viewport()->grab());
    }
}
BENCHMARK(pageStep)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // The report is built once, outside the timings.
    return runBenchmarks<QApplication>(argc, argv, report);
}
