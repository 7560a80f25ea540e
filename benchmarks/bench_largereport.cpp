// A year of the 20k sample's appointments ("Appointments - list", grouped by date: about 1,700
// pages) as the user meets it, and December of it to PDF against bare Qt:
//  - yearBuild: the print dialog's OK; longest_gap_ms is the longest time between two turns of
//    the event loop while the report is built and shown (and two seconds after, while the report
//    window lays out what it shows); then the window closed: close_ms the longest gap until its
//    report is gone (in steps), close_total_ms until then.
//  - yearCancel: Cancel clicked two seconds into that build (cancel_ms until the work has ended;
//    windows_opened must be 0).
//  - yearPreview: the preview opened on the built report: first_page_ms until the view has
//    painted a page (pages_shown_first: how many it can show then; pages_shown_half: when the
//    progress bar is half way), formatted_ms until every page is, and the longest gap meanwhile.
//    Page Down is pressed ten times, one every half second from the first page on, while the
//    rest is formatted: keys_taken how many of them the view had moved on by once all is
//    formatted (10 is right), page11_ready_ms when page 11 could be shown and page11_shown_ms
//    when the view showed it (the same, or the key waited longer than the page).
//  - yearClosed: the year's report window opened, its preview formatted, then both closed:
//    resident memory before the report (before_rss_mb), with the window and its preview
//    (shown_rss_mb) and five seconds after the window closed (closed_rss_mb; closed_ratio
//    against before_rss_mb); close_ms the longest gap from the close until the memory is handed
//    back, five seconds at least (close_cpu_ms its processor time: a gap with little of it waited,
//    for a core or for the allocator the trim holds); trimmed_ms when the memory was handed back
//    (the trim after the last stepped drop done; -1: not within two minutes) and dropped_rss_mb
//    resident then; drop_cpu_ms the main thread's processor time until then (what the drop takes
//    on an idle machine).
//  - yearPdf: the pages formatted and printed to PDF as Print does it; pdf_mb the file's size,
//    ms_per_page the time per page (held against decemberPdf's: the list's cost grows with its pages).
//    The pages are kept afterwards, as the report window keeps them; drop_ms is the longest
//    that dropping them holds the loop for (when the window closes or the report is formatted
//    anew: in steps), drop_total_ms until they are gone;
//    shown_rss_mb: resident before printing, the report window open.
//  - decemberBuild: December's report built (the dialog's OK).
//  - decemberPdf: December formatted and printed to PDF as Print does it (its pages dropped at
//    the end, as bare Qt drops its copy), against
//    decemberPlainQt: bare Qt printing the same report's text as plain text (QTextDocument::print),
//    the floor the report is held against, and decemberDocumentQt: bare Qt printing the report
//    itself (its tables laid out and drawn by Qt), layout_ms the part of it that lays a copy out
//    at the printer's resolution; pdf_mb each file's size.
//  - decemberGridQt, yearGridQt: bare Qt printing the period's rows as the floor of the list's
//    design (a table per page, the grid drawn by the program: printGridWithQt), the floor
//    decemberPdf and yearPdf are held against; run them in the same run as those.
//  - yearDocumentQt: bare Qt printing the year's report to PDF as the report window holds it
//    (QTextDocument::print, which lays a copy out at the printer's resolution and draws it): the
//    memory floor for yearPreview and yearPdf. shown_rss_mb: resident before printing.
//  - yearTableQt: bare Qt laying a copy of the year's report out at the printer's resolution
//    one top-level table at a time, as the preview and Print step through it: longest_table_ms
//    (longest_table_cpu_ms) the longest that Qt takes for one table (a group of the list: a day),
//    which it lays out whole. The floor of yearPreview's and yearPdf's longest_cpu_ms.
// longest_cpu_ms beside a longest_gap_ms: the most processor time the main thread spent between
// two turns of the loop, the part of the gap a loaded machine does not stretch.
// peak_rss_mb is the process's peak: run one benchmark per process to read it.
#include "benchmain.h"
#include "benchhost.h"
#include "benchsample.h"
#include "controls/dialogbutton.h"
#include "controls/datefield.h"
#include "data/database.h"
#include "platform/clock.h"
#include "platform/memorytrim.h"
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

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <fstream>
#include <utility>

namespace {

const QDate Today(2026, 12, 15);

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double residentMb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The 20k sample (the sample tool's defaults) around a fixed day, 15 December 2026;
// BENCH_APPOINTMENTS=2000 gives a tenth of its appointments and series (a year of about 200
// pages; the sample tool's --appointments alone keeps 2,000 series, ten times as dense).
struct Host : BenchHost
{
    Host()
    {
        const QString path = dir.filePath(QStringLiteral("sample.abx"));
        SampleSizes sizes;
        bool given = false;
        const int appointments = qEnvironmentVariableIntValue("BENCH_APPOINTMENTS", &given);
        if (given && appointments > 0) {
            sizes.series = int(qint64(sizes.series) * appointments / sizes.appointments);
            sizes.appointments = appointments;
        }
        QString error;
        if (!writeSampleDatabase(path, sizes, Moment::fromDate(Today).value(), &error))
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

// The main thread's processor time in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The longest time between two turns of the event loop while it is watched; and the most
// processor time the main thread spent between two turns, which a loaded machine does not
// stretch as it does the time between them.
class Gaps
{
public:
    Gaps()
    {
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_longest = 0;
        m_longestCpu = 0;
        m_ticks.start();
    }
    // The longest gap in milliseconds, counting the time since the last turn.
    double stop()
    {
        m_ticks.stop();
        turn();
        return double(m_longest) / 1e6;
    }
    // Of the last watch, the longest in processor time, in milliseconds.
    double longestCpu() const { return double(m_longestCpu) / 1e6; }

private:
    void turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, now - m_last);
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_lastCpu = 0;
    qint64 m_longest = 0, m_longestCpu = 0;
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

// The period's report, built again only when its window is no longer the current one.
ReportWindow *reportOf(QDate first, QDate last)
{
    static ReportWindow *built = nullptr;
    static std::pair<QDate, QDate> period;
    if (!built || ReportWindow::current() != built || period != std::pair(first, last)) {
        built = buildReport(first, last);
        period = {first, last};
    }
    return built;
}

ReportWindow *yearReport()
{
    return reportOf(QDate(2026, 1, 1), QDate(2026, 12, 31));
}

void yearBuild(benchmark::State &state)
{
    host();
    Gaps gaps;
    double longest = 0, longestCpu = 0, close = 0, closeTotal = 0;
    for (auto _ : state) {
        gaps.start();
        ReportWindow *window = buildReport(QDate(2026, 1, 1), QDate(2026, 12, 31));
        spin(2000);
        longest = gaps.stop();
        longestCpu = gaps.longestCpu();
        // The user closes the window: its report goes in steps on the event loop.
        QPointer<QTextDocument> report = window->document();
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        window->close();
        while (report)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        close = gaps.stop();
        closeTotal = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["close_ms"] = close;
    state.counters["close_total_ms"] = closeTotal;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearBuild)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// Cancel clicked two seconds into the year's build: cancel_ms until the dialog is back as before
// OK (the report's document dropped with its window), windows_opened the report windows that
// showed meanwhile (none is right), longest_gap_ms the longest stall from OK to then.
void yearCancel(benchmark::State &state)
{
    host();
    delete ReportWindow::current();
    Gaps gaps;
    double cancel = -1, longest = 0;
    int opened = 0;
    for (auto _ : state) {
        AppointmentsPrintDialog dialog(&host().context, QDate(2026, 1, 1), DayTable::ByBegin);
        dialog.loadTemplates();
        dialog.templateBox()->setCurrentIndex(dialog.templateBox()->findText(QStringLiteral("Appointments - list")));
        dialog.allChoice()->setChecked(true);
        dialog.fromField()->setMoment(Moment::fromDate(QDate(2026, 1, 1)).value());
        dialog.toField()->setMoment(Moment::fromDate(QDate(2026, 12, 31)).value());
        dialog.groupBox()->setChecked(true);
        DialogButton *cancelButton = dialog.findChildren<DialogButton *>().last();
        QElapsedTimer clock;
        opened = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&opened] {
            if (ReportWindow *window = ReportWindow::current(); window && window->isVisible())
                ++opened;
        });
        QTimer::singleShot(2000, cancelButton, [&] {
            clock.start();
            cancelButton->performClick();
        });
        gaps.start();
        watch.start();
        const bool printed = dialog.print();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cancel = clock.isValid() ? double(clock.nsecsElapsed()) / 1e6 : -1;
        watch.stop();
        longest = gaps.stop();
        if (printed || ReportWindow::current())
            ++opened;
        delete ReportWindow::current();
    }
    state.counters["cancel_ms"] = cancel;
    state.counters["windows_opened"] = opened;
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(yearCancel)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// Page Down pressed in the preview's page view `count` times, one every `ms` milliseconds; when
// page `page` could first be shown, and when the view first showed it.
class PageKeys
{
public:
    PageKeys(PrintPreviewWindow &preview, int count, int ms, int page) : m_preview(preview), m_left(count), m_page(page)
    {
        m_presses.setInterval(ms);
        QObject::connect(&m_presses, &QTimer::timeout, [this] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(m_preview.pages(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(m_preview.pages(), &release);
            if (--m_left == 0)
                m_presses.stop();
        });
        m_watch.setInterval(0);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            if (m_ready < 0 && m_preview.pages()->pageCount() >= m_page)
                m_ready = now;
            if (m_shown < 0 && m_preview.pages()->currentPage() >= m_page)
                m_shown = now;
        });
    }
    // Times count from `clock`'s start.
    void start(const QElapsedTimer &clock)
    {
        m_clock = clock;
        m_presses.start();
        m_watch.start();
    }
    double readyMs() const { return m_ready; }
    double shownMs() const { return m_shown; }

private:
    PrintPreviewWindow &m_preview;
    int m_left;
    int m_page;
    QTimer m_presses;
    QTimer m_watch;
    QElapsedTimer m_clock;
    double m_ready = -1, m_shown = -1;
};

void yearPreview(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    Gaps gaps;
    double firstPage = 0, formatted = 0, longest = 0, longestCpu = 0, page11Ready = -1, page11Shown = -1;
    int pages = 0, shownAtFirst = 0, shownAtHalf = -1, taken = 0;
    constexpr int Presses = 10;
    for (auto _ : state) {
        window->printing().forgetPages();
        shownAtHalf = -1;
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        {
            PrintPreviewWindow preview(*window, nullptr, window);
            preview.show();
            // A page is on screen once the view has painted one: it keeps a picture of each
            // page it paints, none while it only paints its background.
            while (preview.pages()->cachedPictures() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            firstPage = double(clock.nsecsElapsed()) / 1e6;
            shownAtFirst = preview.pages()->pageCount();
            PageKeys keys(preview, Presses, 500, Presses + 1);
            keys.start(clock);
            while (!preview.isFormatted()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                if (shownAtHalf < 0 && preview.progressBar()->value() >= 50)
                    shownAtHalf = preview.pages()->pageCount();
            }
            formatted = double(clock.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents();
            taken = preview.pages()->currentPage() - 1;
            page11Ready = keys.readyMs();
            page11Shown = keys.shownMs();
            pages = preview.pageCount();
            preview.lastPage();
            preview.pages()->viewport()->repaint();
        }
        longest = gaps.stop();
        longestCpu = gaps.longestCpu();
    }
    state.counters["first_page_ms"] = firstPage;
    state.counters["pages_shown_first"] = shownAtFirst;
    state.counters["pages_shown_half"] = shownAtHalf;
    state.counters["formatted_ms"] = formatted;
    state.counters["keys_taken"] = taken;
    state.counters["page11_ready_ms"] = page11Ready;
    state.counters["page11_shown_ms"] = page11Shown;
    state.counters["longest_gap_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["pages"] = pages;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearPreview)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void yearClosed(benchmark::State &state)
{
    host();
    delete ReportWindow::current();
    Gaps gaps;
    double before = 0, shown = 0, closed = 0, longest = 0, longestCpu = 0, trimmed = -1, dropped = 0, dropCpu = 0;
    for (auto _ : state) {
        before = residentMb();
        trimmed = -1;
        closed = 0;
        ReportWindow *window = buildReport(QDate(2026, 1, 1), QDate(2026, 12, 31));
        {
            PrintPreviewWindow preview(*window, nullptr, window);
            preview.show();
            while (!preview.isFormatted())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            shown = residentMb();
        }
        // The memory is handed back as the report and its kept pages drop, a part at a time, and
        // all of it by the trim after the last of them is gone.
        QObject watch;
        int dropping = 0, trims = -1;
        const auto watchDrop = [&](const QObject *document) {
            if (!document)
                return;
            ++dropping;
            QObject::connect(document, &QObject::destroyed, &watch, [&] {
                if (--dropping == 0)
                    trims = workingSetTrims();
            });
        };
        if (const std::shared_ptr<ReportPaginator> kept =
                window->printing().keptPages(*window->document(), window->printSettings()))
            watchDrop(kept->copy());
        watchDrop(window->document());
        gaps.start();
        const qint64 cpuAtClose = threadCpuNs();
        QElapsedTimer sinceClose;
        sinceClose.start();
        window->close();
        while (sinceClose.elapsed() < 5000 || (trimmed < 0 && sinceClose.elapsed() < 120000)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (trimmed < 0 && trims >= 0 && workingSetTrims() > trims) {
                trimmed = double(sinceClose.elapsed());
                dropCpu = double(threadCpuNs() - cpuAtClose) / 1e6;
            }
            if (closed == 0 && sinceClose.elapsed() >= 5000)
                closed = residentMb();
        }
        // Until the memory is handed back: the trim may hold the allocator after the five seconds.
        longest = gaps.stop();
        longestCpu = gaps.longestCpu();
        dropped = residentMb();
    }
    state.counters["before_rss_mb"] = before;
    state.counters["shown_rss_mb"] = shown;
    state.counters["closed_rss_mb"] = closed;
    state.counters["closed_ratio"] = closed / std::max(1.0, before);
    state.counters["close_ms"] = longest;
    state.counters["close_cpu_ms"] = longestCpu;
    state.counters["trimmed_ms"] = trimmed;
    state.counters["dropped_rss_mb"] = dropped;
    state.counters["drop_cpu_ms"] = dropCpu;
}
BENCHMARK(yearClosed)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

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

// Formats in steps, as Print does, then prints every page to `pdf`; its size. The pages are
// handed to `kept`: the report window keeps them after printing.
qint64 printToPdf(ReportWindow *window, const QString &pdf, std::shared_ptr<ReportPaginator> *kept)
{
    QtPrinterDevice printer;
    printer.printer().setOutputFileName(pdf);
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    FormattingJob job(*window->document(), printer.device(), window->printSettings(), Today, QTime(10, 0));
    QEventLoop loop;
    QObject::connect(&job, &FormattingJob::finished, &loop, &QEventLoop::quit);
    loop.exec();
    std::shared_ptr<ReportPaginator> pages = job.takePages();
    if (!pages || ReportPrinting::printPages(*pages, printer, 1, INT_MAX, window) != ReportPrinting::Outcome::Printed)
        qFatal("printing failed");
    *kept = std::move(pages);
    return QFileInfo(pdf).size();
}

void yearPdf(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    spin(2000);   // the window lays out what it shows
    QTemporaryDir dir;
    Gaps gaps;
    double longest = 0, longestCpu = 0, drop = 0, dropTotal = 0, shown = 0, perPage = 0;
    qint64 size = 0;
    int pages = 0;
    for (auto _ : state) {
        std::shared_ptr<ReportPaginator> kept;
        shown = residentMb();
        gaps.start();
        QElapsedTimer printing;
        printing.start();
        size = printToPdf(window, dir.filePath(QStringLiteral("year.pdf")), &kept);
        pages = kept->pageCount();
        perPage = double(printing.nsecsElapsed()) / 1e6 / std::max(1, pages);
        longest = gaps.stop();
        longestCpu = gaps.longestCpu();
        // Dropped in steps on the event loop: the longest of them, and until the copy is gone.
        QPointer<const QTextDocument> copy = kept->copy();
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        kept.reset();
        while (copy)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        drop = gaps.stop();
        dropTotal = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["longest_cpu_ms"] = longestCpu;
    state.counters["drop_ms"] = drop;
    state.counters["drop_total_ms"] = dropTotal;
    state.counters["shown_rss_mb"] = shown;
    state.counters["pdf_mb"] = double(size) / 1e6;
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = perPage;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearPdf)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

ReportWindow *decemberReport()
{
    return reportOf(QDate(2026, 12, 1), QDate(2026, 12, 31));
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
    int pages = 0;
    double perPage = 0;
    for (auto _ : state) {
        std::shared_ptr<ReportPaginator> kept;
        QElapsedTimer printing;
        printing.start();
        size = printToPdf(window, dir.filePath(QStringLiteral("december.pdf")), &kept);
        pages = kept->pageCount();
        perPage = double(printing.nsecsElapsed()) / 1e6 / std::max(1, pages);
    }
    state.counters["pdf_mb"] = double(size) / 1e6;
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = perPage;
}
BENCHMARK(decemberPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// Bare Qt's printer for an A4 PDF at `pdf`.
void setUpPdf(QPrinter &printer, const QString &pdf)
{
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// Bare Qt printing `document` to an A4 PDF at `pdf` (QTextDocument::print); the file's size.
qint64 printWithQt(const QTextDocument &document, const QString &pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    document.print(&printer);
    return QFileInfo(pdf).size();
}

void decemberPlainQt(benchmark::State &state)
{
    const QString text = decemberReport()->document()->toPlainText();
    QTemporaryDir dir;
    qint64 size = 0;
    for (auto _ : state) {
        QTextDocument plain;
        plain.setPlainText(text);
        size = printWithQt(plain, dir.filePath(QStringLiteral("plain.pdf")));
    }
    state.counters["pdf_mb"] = double(size) / 1e6;
}
BENCHMARK(decemberPlainQt)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void decemberDocumentQt(benchmark::State &state)
{
    QTextDocument *document = decemberReport()->document();
    QTemporaryDir dir;
    qint64 size = 0;
    double layout = 0;
    for (auto _ : state) {
        size = printWithQt(*document, dir.filePath(QStringLiteral("document.pdf")));

        state.PauseTiming();
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, dir.filePath(QStringLiteral("layout.pdf")));
        std::unique_ptr<QTextDocument> copy(document->clone());
        copy->documentLayout()->setPaintDevice(&printer);
        copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(copy->pageCount());
        layout = double(clock.nsecsElapsed()) / 1e6;
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["layout_ms"] = layout;
    state.counters["pdf_mb"] = double(size) / 1e6;
}
BENCHMARK(decemberDocumentQt)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The rows of the report's tables as text, cell by cell (a cell spanning columns once), and
// the column widths of its first table.
struct ReportRows
{
    QList<QStringList> rows;
    QList<QTextLength> widths;
    int columns = 0;
};

ReportRows rowsOf(const QTextDocument &report)
{
    ReportRows out;
    for (QTextFrame *frame : report.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        if (out.columns == 0) {
            out.columns = table->columns();
            out.widths = table->format().columnWidthConstraints();
        }
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); c += std::max(1, table->cellAt(r, c).columnSpan())) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor text = cell.firstCursorPosition();
                text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                cells << text.selectedText();
            }
            out.rows << cells;
        }
    }
    return out;
}

// The floor's tables: border 0, the report's column widths.
QTextTableFormat gridTableFormat(const ReportRows &source)
{
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setMargin(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    if (source.widths.size() == source.columns)
        format.setColumnWidthConstraints(source.widths);
    return format;
}

// A page's worth of rows: the page over the tallest of the first rows laid out in a table.
int rowsPerPage(const QTextDocument &report, const ReportRows &source, QPrinter &printer)
{
    const QSizeF area = printer.pageRect(QPrinter::DevicePixel).size();
    QTextDocument trial;
    trial.setDefaultFont(report.defaultFont());
    trial.setDocumentMargin(0);
    trial.documentLayout()->setPaintDevice(&printer);
    const int count = int(std::min<qsizetype>(100, source.rows.size()));
    if (count < 2 || source.columns < 1)
        return 40;
    QTextCursor cursor(&trial);
    cursor.beginEditBlock();
    QTextTable *table = cursor.insertTable(count, source.columns, gridTableFormat(source));
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < std::min<int>(source.columns, source.rows[r].size()); ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(source.rows[r][c]);
    cursor.endEditBlock();
    trial.setPageSize(QSizeF(area.width(), 1e6));
    qreal tallest = 1;
    QAbstractTextDocumentLayout *layout = trial.documentLayout();
    for (int r = 0; r + 1 < count; ++r)
        tallest = std::max(tallest, layout->blockBoundingRect(table->cellAt(r + 1, 0).firstCursorPosition().block()).top()
                                        - layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block()).top());
    // Room for the heading row and a row taller than those measured.
    return std::max(1, int(area.height() / tallest) - 2);
}

// Bare Qt printing the same rows as the floor of the list's design: one table of `perPage` rows
// per page, each with a heading row (the report's first row) and a page break after it, border
// 0 and the grid drawn here, one drawLines per page from the positions the layout gives; the
// report's font. Timed from the made document on; the file's size; `layoutMs` the part that
// lays the document out.
qint64 printGridWithQt(const QTextDocument &report, const ReportRows &source, int perPage, const QString &pdf,
                       double *layoutMs, benchmark::State &state)
{
    // Making the document is no part of printing it (as the report is made before it prints).
    state.PauseTiming();
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    const QSizeF area = printer.pageRect(QPrinter::DevicePixel).size();
    const qreal screenPixel = printer.resolution() / 96.0;
    const int columns = std::max(1, source.columns);
    const QTextTableFormat format = gridTableFormat(source);

    QTextDocument document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(report.defaultFont());
    document.setDocumentMargin(0);
    document.documentLayout()->setPaintDevice(&printer);

    QList<QTextTable *> tables;
    {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        const QStringList heading = source.rows.value(0);
        for (qsizetype first = 1; first < source.rows.size(); first += perPage) {
            const int count = int(std::min<qsizetype>(perPage, source.rows.size() - first));
            QTextTableFormat pageFormat = format;
            if (first + count < source.rows.size())
                pageFormat.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            cursor.movePosition(QTextCursor::End);
            QTextTable *table = cursor.insertTable(count + 1, columns, pageFormat);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            for (int c = 0; c < std::min<int>(columns, heading.size()); ++c)
                table->cellAt(0, c).firstCursorPosition().insertText(heading[c], bold);
            for (int r = 0; r < count; ++r) {
                const QStringList &cells = source.rows[first + r];
                for (int c = 0; c < std::min<int>(columns, cells.size()); ++c)
                    table->cellAt(r + 1, c).firstCursorPosition().insertText(cells[c]);
            }
            tables << table;
        }
        cursor.endEditBlock();
    }

    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    document.setPageSize(area);
    const int pages = document.pageCount();
    *layoutMs = double(clock.nsecsElapsed()) / 1e6;

    QList<QList<QLineF>> grid(pages);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    const qreal padding = 2 * screenPixel;
    for (QTextTable *table : std::as_const(tables)) {
        const QRectF box = layout->frameBoundingRect(table);
        QList<qreal> xs{box.left()};
        for (int c = 1; c < columns; ++c)
            xs << layout->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block()).left() - padding;
        xs << box.right();
        QList<qreal> ys;
        for (int r = 0; r < table->rows(); ++r)
            ys << layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block()).top() - padding;
        ys << box.bottom();
        QList<QLineF> &lines = grid[std::clamp(int(box.top() / area.height()), 0, pages - 1)];
        for (qreal y : std::as_const(ys))
            lines << QLineF(box.left(), y, box.right(), y);
        for (qreal x : std::as_const(xs))
            lines << QLineF(x, ys.first(), x, box.bottom());
    }

    QPainter painter(&printer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        painter.save();
        const QRectF view(0, page * area.height(), area.width(), area.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        layout->draw(&painter, context);
        painter.setPen(QPen(QColor(192, 192, 192), screenPixel));
        painter.drawLines(grid[page]);
        painter.restore();
    }
    painter.end();
    return QFileInfo(pdf).size();
}

// Bare Qt's floor for the list's design (printGridWithQt) on the period's rows; rows and pages
// for the record.
void gridQt(benchmark::State &state, QTextDocument *report)
{
    const ReportRows rows = rowsOf(*report);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, dir.filePath(QStringLiteral("trial.pdf")));
    const int perPage = rowsPerPage(*report, rows, printer);
    qint64 size = 0;
    double layout = 0;
    for (auto _ : state)
        size = printGridWithQt(*report, rows, perPage, dir.filePath(QStringLiteral("grid.pdf")), &layout, state);
    state.counters["rows_per_page"] = perPage;
    state.counters["rows"] = double(rows.rows.size());
    state.counters["layout_ms"] = layout;
    state.counters["pdf_mb"] = double(size) / 1e6;
    state.counters["peak_rss_mb"] = peakRssMb();
}

void decemberGridQt(benchmark::State &state)
{
    gridQt(state, decemberReport()->document());
}
BENCHMARK(decemberGridQt)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void yearGridQt(benchmark::State &state)
{
    gridQt(state, yearReport()->document());
}
BENCHMARK(yearGridQt)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void yearDocumentQt(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    spin(2000);   // the window lays out what it shows
    QTemporaryDir dir;
    double shown = 0;
    qint64 pdfSize = 0;
    for (auto _ : state) {
        shown = residentMb();
        pdfSize = printWithQt(*window->document(), dir.filePath(QStringLiteral("qt.pdf")));
    }
    state.counters["shown_rss_mb"] = shown;
    state.counters["pdf_mb"] = double(pdfSize) / 1e6;
    state.counters["peak_rss_mb"] = peakRssMb();
}
BENCHMARK(yearDocumentQt)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

void yearTableQt(benchmark::State &state)
{
    ReportWindow *window = yearReport();
    spin(2000);
    double longest = 0, longestCpu = 0;
    int tables = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        QTemporaryDir dir;
        setUpPdf(printer, dir.filePath(QStringLiteral("tables.pdf")));
        std::unique_ptr<QTextDocument> copy(window->document()->clone());
        copy->documentLayout()->setPaintDevice(&printer);
        copy->setPageSize(printer.pageRect(QPrinter::DevicePixel).size());
        longest = longestCpu = 0;
        tables = 0;
        for (QTextFrame *frame : copy->rootFrame()->childFrames()) {
            QElapsedTimer clock;
            clock.start();
            const qint64 cpu = threadCpuNs();
            copy->documentLayout()->blockBoundingRect(copy->findBlock(frame->lastPosition() + 1));
            longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
            longestCpu = std::max(longestCpu, double(threadCpuNs() - cpu) / 1e6);
            ++tables;
        }
        copy.reset();
    }
    state.counters["longest_table_ms"] = longest;
    state.counters["longest_table_cpu_ms"] = longestCpu;
    state.counters["tables"] = tables;
}
BENCHMARK(yearTableQt)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
