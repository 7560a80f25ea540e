#include "reports/ui/reportprinting.h"

#include "platform/modulefolders.h"
#include "platform/printerdevice.h"
#include "reports/reportpaginator.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>

ReportPrinting::ReportPrinting() : ReportPrinting(moduleFolders(QCoreApplication::applicationDirPath())) {}

ReportPrinting::ReportPrinting(QStringList moduleFolders) : m_folders(std::move(moduleFolders)) {}

ReportPrinting::ReportPrinting(std::unique_ptr<PrinterDevice> printer) : m_loaded(true), m_printer(std::move(printer)) {}

ReportPrinting::~ReportPrinting() = default;

PrinterDevice *ReportPrinting::printer()
{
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
    const MessageBoxUpGuard up;
    auto pages = std::make_unique<ReportPaginator>(document, printer->device(), settings, date, time);
    int from = 1;
    int to = 1;
    if (!printer->choosePages(parent, pages->pageCount(), &from, &to))
        return false;
    printer->setJobName(QStringLiteral("Report"));
    // Laid out again only when another printer or paper was chosen: for a long report the layout
    // costs about as much as the painting.
    if (!pages->fits(printer->device()))
        pages = std::make_unique<ReportPaginator>(document, printer->device(), settings, date, time);
    const Outcome outcome = printPages(*pages, *printer, from, to, parent);
    if (outcome == Outcome::Failed)
        showMessage(parent, MessageKind::Warning,
                    fillPlaceholders(uiText("Print error message", "The report could not be printed on <%p>."),
                                     {{QStringLiteral("<%p>"), printer->target()}}));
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
    from = qMax(1, from);
    to = qMin(to, pages.pageCount());
    if (from > to)
        return Outcome::Cancelled;
    if (!printer.beginJob())
        return Outcome::Failed;
    QPagedPaintDevice &device = printer.device();
    QPainter painter;
    if (!painter.begin(&device)) {
        printer.finishJob(false);
        return Outcome::Failed;
    }
    QProgressDialog progress(QString(), uiText("Cancel", "Cancel"), 0, to - from + 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    for (int page = from; page <= to; ++page) {
        progress.setValue(page - from);
        if (progress.wasCanceled()) {
            printer.abort();
            painter.end();
            printer.finishJob(false);
            return Outcome::Cancelled;
        }
        if (page > from && !device.newPage()) {
            painter.end();
            printer.finishJob(false);
            return Outcome::Failed;
        }
        pages.paintPage(painter, page);
    }
    progress.setValue(to - from + 1);
    const bool ended = painter.end();
    return printer.finishJob(ended) ? Outcome::Printed : Outcome::Failed;
}
