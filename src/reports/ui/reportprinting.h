#pragma once

#include "reports/formattedpages.h"
#include "reports/printsettings.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <memory>

class FormattingJob;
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
    // The print dialog (see PrinterDevice::choosePages) before anything is formatted, then the
    // chosen pages as the job "Report": the pages kept for the document when they fit the
    // printer chosen, else formatted with a progress window. False when cancelled, when nothing
    // was printed or when printing is not available; a job that failed is told in a message
    // over `parent`.
    bool print(QWidget *parent, const QTextDocument &document, const PrintSettings &settings, const QDate &date,
               const QTime &time);

    // The pages formatted for this printer (see FormattedPages), kept while the document, its
    // settings and the printer's paper stay.
    std::shared_ptr<ReportPaginator> keptPages(const QTextDocument &document, const PrintSettings &settings);
    void forgetPages();
    FormattingJob *startFormatting(const QTextDocument &document, const PrintSettings &settings, const QDate &date,
                                   const QTime &time);
    void stopFormatting();
    // The kept pages, or pages formatted now with a progress window over `parent` whose Cancel
    // gives null (stopping the formatting unless it was under way before).
    std::shared_ptr<ReportPaginator> formattedPages(QWidget *parent, const QTextDocument &document,
                                                    const PrintSettings &settings, const QDate &date, const QTime &time);
    // How many times a report has been formatted in this process (for tests of what is reused).
    static int formattingCount();
    static constexpr int QuickCharacters = FormattedPages::QuickCharacters;
    // What the print dialog offers before the pages are counted.
    static constexpr int UnknownPageCount = 9999;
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
    std::unique_ptr<FormattedPages> m_pages;
    bool m_loaded = false;
    std::unique_ptr<PrinterDevice> m_printer;
    std::unique_ptr<QPdfWriter> m_page;
};
