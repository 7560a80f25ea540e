// A year of the 20k sample's appointments ("Appointments - list", grouped by date: about 1,700
// pages) as the user meets it, and December of it to PDF against bare Qt:
//  - yearBuild: the print dialog's OK; longest_gap_ms is the longest time between two turns of
//    the event loop while the report is built and shown (and two seconds after, while the report
//    window lays out what it shows).
//  - yearPreview: the preview opened on the built report: first_page_ms until its first page is
//    on screen, formatted_ms until every page is, and the longest gap meanwhile.
//  - yearPdf: the pages formatted and printed to PDF as Print does it; pdf_mb the file's size.
//  - decemberBuild: December's report built (the dialog's OK).
//  - decemberPdf: December formatted and printed to PDF on the GUI thread, against
//    decemberPlainQt: bare Qt printing the same report's text as plain text (QTextDocument::print),
//    the floor the report is held against; pdf_mb each file's size.
// peak_rss_mb is the process's peak: run one benchmark per process to read it.
#include "benchmain.h"
#include "benchhost.h"
#include "benchsample.h"
#include "controls/dialogbutton.h"
#include "controls/datefield.h"
#include "data/database.h"
#include "platform/clock.h"
#include "platform/print/qtprinterdevice.h"
#include "platform/shell.h"
#include "reports/formattingjob.h"
#include "reports/reportpaginator.h"
#include "reports/ui/appointmentsprintdialog.h"
#include "reports/ui/previewpages.h"
#include "reports/ui/printpreviewwindow.h"
#include "reports/ui/reportprinting.h"
#include "reports/ui/reportwindow.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <sys/resource.h>

#include <climits>

namespace {

const QDate Today(2026, 12, 15);

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The 20k sample (the sample tool's defaults) around the day the issue was measured.
struct Host : BenchHost
{
    Host()
    {
        const QString path = dir.filePath(QStringLiteral("sample20k.abx"));
        QString error;
        if (!writeSampleDatabase(path, SampleSizes(), Moment::fromDate(Today).value(), &error))
            qFatal("cannot write the sample: %s", qPrintable(error));
        if (!open(path))
            qFatal("cannot open the sample");
    }
};

Host &host()
{
    static auto *made = new Host;
    return *made;
}

// The longest time between two turns of the event loop while it is watched.
class Gaps
{
public:
    Gaps()
    {
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_ticks.start();
    }
    // The longest gap in milliseconds, counting the time since the last turn.
    double stop()
    {
        m_ticks.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The print dialog's OK for the period, leaving the report window open.
ReportWindow *buildReport(QDate first, QDate last)
{
    delete ReportWindow::current();
    AppointmentsPrintDialog dialog(&host().context, first, DayTable::ByBegin);
    dialog.loadTemplates();
    dialog.templateBox()->setCurrentIndex(dialog.templateBox()->findText(QStringLiteral("Appointments - list")));
    dialog.allChoice()->setChecked(true);
    dialog.fromField()->setMoment(Moment::fromDate(first).value());
    dialog.toField()->setMoment(Moment::fromDate(last).value());
    dialog.groupBox()->setChecked(true);
    if (!dialog.print())
        qFatal("the report was not built");
    return ReportWindow::current();
}

ReportWindow *yearReport()
{
    static ReportWindow *built = nullptr;
    if (!built || ReportWindow::current() != built)
        built = buildReport(QDate(2026, 1, 1), QDate(2026, 12, 31));
    return built;
}

void yearBuild(benchmark::State &state)
{
    host();
    Gaps gaps;
    double longest = 0;
    for (auto _ : state) {
        gaps.start();
        buildReport(QDate(2026, 1, 1), QDate(2026, 12, 31));
        spin(2000);
        longest = gaps.stop();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearBuild)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void yearPreview(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    Gaps gaps;
    double firstPage = 0, formatted = 0, longest = 0;
    int pages = 0;
    for (auto _ : state) {
        window->printing().forgetPages();
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        {
            PrintPreviewWindow preview(*window, nullptr, window);
            preview.show();
            preview.pages()->viewport()->repaint();
            firstPage = double(clock.nsecsElapsed()) / 1e6;
            while (!preview.isFormatted())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            formatted = double(clock.nsecsElapsed()) / 1e6;
            pages = preview.pageCount();
            preview.lastPage();
            preview.pages()->viewport()->repaint();
        }
        longest = gaps.stop();
    }
    state.counters["first_page_ms"] = firstPage;
    state.counters["formatted_ms"] = formatted;
    state.counters["longest_gap_ms"] = longest;
    state.counters["pages"] = pages;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearPreview)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// What a copy of the year's report costs in one go.
void yearClone(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> copy(window->document()->clone());
        benchmark::DoNotOptimize(copy->characterCount());
    }
    state.counters["characters"] = window->document()->characterCount();
}
BENCHMARK(yearClone)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Formats on the worker, as Print does, then prints every page to `pdf`; its size.
qint64 printToPdf(ReportWindow *window, const QString &pdf)
{
    QtPrinterDevice printer;
    printer.printer().setOutputFileName(pdf);
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    FormattingJob job(*window->document(), printer.device(), window->printSettings(), Today, QTime(10, 0));
    QEventLoop loop;
    QObject::connect(&job, &FormattingJob::finished, &loop, &QEventLoop::quit);
    loop.exec();
    std::unique_ptr<ReportPaginator> pages = job.takePages();
    if (!pages || ReportPrinting::printPages(*pages, printer, 1, INT_MAX, window) != ReportPrinting::Outcome::Printed)
        qFatal("printing failed");
    return QFileInfo(pdf).size();
}

void yearPdf(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    QTemporaryDir dir;
    Gaps gaps;
    double longest = 0;
    qint64 size = 0;
    for (auto _ : state) {
        gaps.start();
        size = printToPdf(window, dir.filePath(QStringLiteral("year.pdf")));
        longest = gaps.stop();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["pdf_mb"] = double(size) / 1e6;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearPdf)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

ReportWindow *decemberReport()
{
    static ReportWindow *built = nullptr;
    if (!built || ReportWindow::current() != built)
        built = buildReport(QDate(2026, 12, 1), QDate(2026, 12, 31));
    return built;
}

void decemberBuild(benchmark::State &state)
{
    host();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildReport(QDate(2026, 12, 1), QDate(2026, 12, 31)));
}
BENCHMARK(decemberBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void decemberPdf(benchmark::State &state)
{
    ReportWindow *window = decemberReport();
    QTemporaryDir dir;
    qint64 size = 0;
    for (auto _ : state) {
        QtPrinterDevice printer;
        const QString pdf = dir.filePath(QStringLiteral("december.pdf"));
        printer.printer().setOutputFileName(pdf);
        printer.printer().setPageSize(QPageSize(QPageSize::A4));
        ReportPaginator pages(*window->document(), printer.device(), window->printSettings(), Today, QTime(10, 0));
        if (ReportPrinting::printPages(pages, printer, 1, INT_MAX, nullptr) != ReportPrinting::Outcome::Printed)
            qFatal("printing failed");
        size = QFileInfo(pdf).size();
    }
    state.counters["pdf_mb"] = double(size) / 1e6;
}
BENCHMARK(decemberPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void decemberPlainQt(benchmark::State &state)
{
    const QString text = decemberReport()->document()->toPlainText();
    QTemporaryDir dir;
    qint64 size = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        const QString pdf = dir.filePath(QStringLiteral("plain.pdf"));
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QTextDocument plain;
        plain.setPlainText(text);
        plain.print(&printer);
        size = QFileInfo(pdf).size();
    }
    state.counters["pdf_mb"] = double(size) / 1e6;
}
BENCHMARK(decemberPlainQt)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
