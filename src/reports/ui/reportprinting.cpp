/*
 * Prints a report and keeps its formatted pages between one printing and the next. Every lookup or
 * formatting of pages goes through device(), which asks for the printer at first need and falls
 * back to a PDF page, so pages always belong to the paper in force. print() lets the user choose
 * first, takes the pages from formattedPages(), which waits in a local event loop for a
 * FormattingJob, and hands them to printPages(), which paints them one by one into a printer job.
 * Events run during both waits, so the state asked for before a wait is asked for again after it.
 */
#include "reports/ui/reportprinting.h"

#include "platform/filefaulttext.h"
#include "platform/modulefolders.h"
#include "platform/printerdevice.h"
#include "reports/formattedpages.h"
#include "reports/formattingjob.h"
#include "reports/reportpaginator.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QTextDocument>

int ReportPrinting::formattingCount()
{
    return FormattedPages::formattingCount();
}

ReportPrinting::ReportPrinting() : ReportPrinting(moduleFolders(QCoreApplication::applicationDirPath())) {}

ReportPrinting::ReportPrinting(QStringList moduleFolders)
    : m_folders(std::move(moduleFolders)), m_pages(std::make_unique<FormattedPages>())
{
}

// m_loaded starts true, so printer() never looks for the module here, and m_folders stays empty. A
// null printer then behaves as a missing module does.
ReportPrinting::ReportPrinting(std::unique_ptr<PrinterDevice> printer)
    : m_pages(std::make_unique<FormattedPages>()), m_loaded(true), m_printer(std::move(printer))
{
}

ReportPrinting::~ReportPrinting() = default;

std::shared_ptr<ReportPaginator> ReportPrinting::keptPages(const QTextDocument &document, const PrintSettings &settings)
{
    return m_pages->kept(document, settings, device());
}

void ReportPrinting::forgetPages()
{
    m_pages->forget();
}

void ReportPrinting::stopFormatting()
{
    m_pages->stop();
}

FormattingJob *ReportPrinting::startFormatting(const QTextDocument &document, const PrintSettings &settings,
                                               const QDate &date, const QTime &time)
{
    return m_pages->start(document, settings, device(), date, time);
}

std::shared_ptr<ReportPaginator> ReportPrinting::formattedPages(QWidget *parent, const QTextDocument &document,
                                                                const PrintSettings &settings, const QDate &date,
                                                                const QTime &time)
{
    if (std::shared_ptr<ReportPaginator> pages = keptPages(document, settings))
        return pages;
    // Pages formatted for a printer changed meanwhile do not fit: formatted once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A formatting under way for the preview goes on when this one is cancelled.
        const bool ours = !m_pages->isFormatting(document, settings);
        // The line above must ask before this call: once the job is started, a formatting begun
        // here can't be told from one begun for the preview.
        FormattingJob *job = startFormatting(document, settings, date, time);
        // No job means there is nothing to wait for, so whatever is kept by now is the answer,
        // null included.
        if (!job)
            return keptPages(document, settings);
        QProgressDialog progress(QString(), uiText("Cancel", "Cancel"), 0, 100, parent);
        // Shown at once: it holds the report window while its pages are formatted.
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        // Without these two a QProgressDialog resets and hides itself on reaching 100; here it
        // stays until the loop ends and goes with its scope.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.show();
        QEventLoop loop;
        QObject::connect(job, &FormattingJob::progressed, &progress,
                         [&progress](int percent) { progress.setValue(percent); });
        // Queued, so quit() comes from the event loop after the job's emit has returned. A job
        // destroyed before it finishes ends the wait as well, by the next connection.
        QObject::connect(job, &FormattingJob::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        progress.setValue(job->percent());
        loop.exec();
        if (progress.wasCanceled()) {
            // Asked again because the job may have ended while Cancel was on its way; only a
            // formatting begun here and still running is stopped.
            if (ours && m_pages->isFormatting(document, settings))
                stopFormatting();
            return nullptr;
        }
        if (std::shared_ptr<ReportPaginator> pages = keptPages(document, settings))
            return pages;
    }
    // Two rounds without fitting pages give null, the same as Cancel, and print() then ends
    // without a message.
    return nullptr;
}

PrinterDevice *ReportPrinting::printer()
{
    // Marked before the attempt, so a module that can't be loaded is looked for once only and null
    // stays the answer for the life of this object.
    if (!m_loaded) {
        m_loaded = true;
        m_printer = createPrinterDevice(m_folders);
    }
    return m_printer.get();
}

QPagedPaintDevice &ReportPrinting::device()
{
    if (PrinterDevice *loaded = printer())
        return loaded->device();
    if (!m_page) {
        // Never written: it only gives the layout the paper and resolution a QPrinter has when
        // there is no printer (A4 at 1200 dpi).
        m_page = std::make_unique<QPdfWriter>(QString());
        m_page->setResolution(1200);
        m_page->setPageSize(QPageSize(QPageSize::A4));
    }
    return *m_page;
}

void ReportPrinting::showUnavailable(QWidget *parent)
{
    showMessage(parent, MessageKind::Warning,
                uiText("Printing not available message",
                       "Printing is not available: the print module (ambrell-print) is not installed."));
}

bool ReportPrinting::print(QWidget *parent, const QTextDocument &document, const PrintSettings &settings,
                           const QDate &date, const QTime &time)
{
    PrinterDevice *const printer = this->printer();
    if (!printer) {
        showUnavailable(parent);
        return false;
    }
    // Held to the end of the function, so it spans the choice, the formatting, the printing and
    // the failure message.
    const MessageBoxUpGuard up;
    // The dialog comes first: the page count is known only when the pages are kept already.
    const std::shared_ptr<ReportPaginator> kept = keptPages(document, settings);
    // The chosen range may go past the last page when the count was unknown: 1 to 9999 for a
    // report of 12 pages is cut to 1 to 12 in printPages().
    int from = 1;
    int to = 1;
    if (!printer->choosePages(parent, kept ? kept->pageCount() : UnknownPageCount, &from, &to))
        return false;
    printer->setJobName(QStringLiteral("Report"));
    // Formatted again only when another printer or paper was chosen.
    const std::shared_ptr<ReportPaginator> pages = formattedPages(parent, document, settings, date, time);
    if (!pages)
        return false;
    // Kept pages may have been formatted some time ago; they take the date and time of this
    // printing.
    pages->setMoment(date, time);
    const Outcome outcome = printPages(*pages, *printer, from, to, parent);
    if (outcome == Outcome::Failed) {
        QString text = fillPlaceholders(uiText("Print error message", "The report could not be printed on <%p>."),
                                        {{QStringLiteral("<%p>"), printer->target()}});
        // A file's cause, when known; a printer's queue tells its own.
        if (printer->fault() != AtomicFile::Fault::None)
            text += QLatin1Char('\n') + fileFaultText(printer->fault(), printer->faultDetail());
        showMessage(parent, MessageKind::Warning, text);
    }
    return outcome == Outcome::Printed;
}

void ReportPrinting::choosePaper(QWidget *parent)
{
    if (PrinterDevice *loaded = printer())
        loaded->choosePaper(parent);
    else
        showUnavailable(parent);
}

ReportPrinting::Outcome ReportPrinting::printPages(ReportPaginator &pages, PrinterDevice &printer, int from, int to,
                                                   QWidget *parent)
{
    // The range is settled before a job begins: 0 to 9999 of 12 pages becomes 1 to 12, while 15 to
    // 20 becomes 15 to 12 and leaves without starting anything.
    from = qMax(1, from);
    to = qMin(to, pages.pageCount());
    if (from > to)
        return Outcome::Cancelled;
    // Once beginJob() has succeeded, each way out calls finishJob() exactly once; a new early
    // return must do so too.
    if (!printer.beginJob())
        return Outcome::Failed;
    QPagedPaintDevice &device = printer.jobDevice();
    QPainter painter;
    if (!painter.begin(&device)) {
        printer.finishJob(false);
        return Outcome::Failed;
    }
    QProgressDialog progress(QString(), uiText("Cancel", "Cancel"), 0, to - from + 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    // The program answers between pages, also before the progress window shows.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    for (int page = from; page <= to; ++page) {
        progress.setValue(page - from);
        // Events are let in at most once in 30 ms, so a run of quick pages isn't slowed by the
        // event loop.
        if (sinceTurn.elapsed() >= 30) {
            // Until the window shows and holds the report window, clicks wait.
            QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                                 : QEventLoop::ExcludeUserInputEvents);
            sinceTurn.restart();
        }
        if (progress.wasCanceled()) {
            // The abort comes while the painter is still active, since ending the painter is what
            // completes a print job in Qt.
            printer.abort();
            painter.end();
            printer.finishJob(false);
            return Outcome::Cancelled;
        }
        // The device already stands on its first page when painting begins, so a page is added
        // only between two: pages 3 to 5 take two newPage() calls.
        if (page > from && !device.newPage()) {
            painter.end();
            printer.finishJob(false);
            return Outcome::Failed;
        }
        pages.paintPage(painter, page);
    }
    progress.setValue(to - from + 1);
    // The painter has to end before the job is finished, and its result is passed on so that a
    // failed end isn't finished as a good print.
    const bool ended = painter.end();
    return printer.finishJob(ended) ? Outcome::Printed : Outcome::Failed;
}
