#include "reports/ui/reportprinting.h"

#include "reports/reportpaginator.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

ReportPrinting::ReportPrinting() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

ReportPrinting::~ReportPrinting() = default;

bool ReportPrinting::print(QWidget *parent, const QTextDocument &document, const PrintSettings &settings,
                           const QDate &date, const QTime &time)
{
    const MessageBoxUpGuard up;
    auto pages = std::make_unique<ReportPaginator>(document, *m_printer, settings, date, time);
    const int count = pages->pageCount();
    QPrintDialog dialog(m_printer.get(), parent);
    // Printing to a PDF file stays offered: without a printer it is the only way to paper.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setMinMax(1, qMax(1, count));
    dialog.setFromTo(1, qMax(1, count));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_printer->setDocName(QStringLiteral("Report"));
    // Laid out again only when another printer or paper was chosen: for a long report the layout
    // costs about as much as the painting.
    if (!pages->fits(*m_printer))
        pages = std::make_unique<ReportPaginator>(document, *m_printer, settings, date, time);
    int from = 1;
    int to = pages->pageCount();
    if (m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0) {
        from = m_printer->fromPage();
        to = qMin(m_printer->toPage(), to);
    }
    return printPages(*pages, *m_printer, from, to, parent);
}

bool ReportPrinting::printPages(ReportPaginator &pages, QPrinter &printer, int from, int to, QWidget *parent)
{
    from = qMax(1, from);
    to = qMin(to, pages.pageCount());
    if (from > to)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QProgressDialog progress(QString(), uiText("Cancel", "Cancel"), 0, to - from + 1, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(1000);
    for (int page = from; page <= to; ++page) {
        progress.setValue(page - from);
        if (progress.wasCanceled()) {
            printer.abort();
            painter.end();
            return false;
        }
        if (page > from && !printer.newPage()) {
            painter.end();
            return false;
        }
        pages.paintPage(painter, page);
    }
    progress.setValue(to - from + 1);
    return painter.end();
}
