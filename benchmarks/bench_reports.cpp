// The report of 5,000 two-row tables (about 290 pages): its screen layout, its page count for a
// printer, the whole PDF, and one page painted at 100 %.
#include "benchmain.h"
#include "reports/reportpaginator.h"
#include "reports/reportstyles.h"
#include "richtext/richdocument.h"

#include "reportsample.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {
const QDate Day(2026, 3, 14);
const QTime Time(10, 30);

// Filled at the first call only; the benchmarks read this one document, and the one that changes
// the page size works on a clone.
QTextDocument &report()
{
    static QTextDocument document;
    if (document.isEmpty())
        fillTableReport(document, 5000);
    return document;
}

void screenLayout(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh clone each time, because a document keeps its finished layout and a second pass
        // over the same one would measure nothing. The cloning is timed too.
        std::unique_ptr<QTextDocument> copy(report().clone());
        copy->setPageSize(QSizeF(700, 1000));
        // Asking for the page count forces the layout to run to its end.
        benchmark::DoNotOptimize(copy->pageCount());
    }
}
BENCHMARK(screenLayout)->Unit(benchmark::kMillisecond);

void printerPageCount(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        ReportPaginator pages(report(), writer, PrintSettings(), Day, Time);
        benchmark::DoNotOptimize(pages.pageCount());
    }
}
BENCHMARK(printerPageCount)->Unit(benchmark::kMillisecond);

void wholePdf(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        ReportPaginator pages(report(), writer, PrintSettings(), Day, Time);
        // Declared last, so it is destroyed first and ends the PDF while the writer and its buffer
        // still exist.
        QPainter painter(&writer);
        for (int page = 1; page <= pages.pageCount(); ++page) {
            // The writer already starts on a first page, so three pages need two calls.
            if (page > 1)
                writer.newPage();
            pages.paintPage(painter, page);
        }
    }
}
BENCHMARK(wholePdf)->Unit(benchmark::kMillisecond);

void onePageInAnImage(benchmark::State &state)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    // Set before the paginator receives the writer, whose default resolution is 1200 dpi; the
    // image below takes its pixel size from the print area.
    writer.setResolution(96);
    ReportPaginator pages(report(), writer, PrintSettings(), Day, Time);
    const int middle = pages.pageCount() / 2;
    // The extra 200 pixels leave 100 on each side, matching the translation below: an area of 600
    // x 900 gives an image of 800 x 1100.
    QImage image(pages.printArea().size().toSize() + QSize(200, 200), QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new painter per iteration, so the translation starts from zero each time instead of
        // adding up.
        QPainter painter(&image);
        painter.translate(100, 100);
        pages.paintPage(painter, middle);
    }
}
BENCHMARK(onePageInAnImage)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // The report is built once, outside the timings.
    return runBenchmarks<QApplication>(argc, argv, report);
}
