#pragma once

#include "reports/printsettings.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <memory>

class PrinterDevice;
class QPagedPaintDevice;
class QPdfWriter;
class QTextDocument;
class QWidget;
class ReportPaginator;

// The printer of one report window and its Print and paper commands. The printer comes with the
// print module, loaded at the first layout or command; without the module reports still lay out
// on a PDF page of the default paper (the preview and the margins work) and the printer's
// commands say that printing is not available.
class ReportPrinting
{
public:
    // The module is looked for in the program's module folders (see platform/modulefolders.h).
    ReportPrinting();
    explicit ReportPrinting(QStringList moduleFolders);
    // Prints on `printer` (a printer already made, not the module's).
    explicit ReportPrinting(std::unique_ptr<PrinterDevice> printer);
    ~ReportPrinting();

    // The device reports are laid out for: the printer, or the PDF page without the module.
    QPagedPaintDevice &device();
    // The print dialog (see PrinterDevice::choosePages), then the chosen pages as the job
    // "Report". False when cancelled, when nothing was printed or when printing is not available;
    // a job that failed is told in a message over `parent`.
    bool print(QWidget *parent, const QTextDocument &document, const PrintSettings &settings, const QDate &date,
               const QTime &time);
    // The printer's setup (printer, paper size, orientation).
    void choosePaper(QWidget *parent);

    enum class Outcome { Printed, Cancelled, Failed };
    // Prints pages `from` to `to` (from 1) of a report laid out on `printer`'s device; a long run
    // shows a progress dialog over `parent` whose Cancel aborts the job. No page in the range
    // prints nothing (Cancelled).
    static Outcome printPages(ReportPaginator &pages, PrinterDevice &printer, int from, int to, QWidget *parent);

private:
    PrinterDevice *printer();
    static void showUnavailable(QWidget *parent);

    QStringList m_folders;
    bool m_loaded = false;
    std::unique_ptr<PrinterDevice> m_printer;
    std::unique_ptr<QPdfWriter> m_page;
};
