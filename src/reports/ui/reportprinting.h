#pragma once

#include "reports/printsettings.h"

#include <QDate>
#include <QTime>

#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;
class ReportPaginator;

// The printer of one report window (CUPS through Qt's print support) and the Print command.
class ReportPrinting
{
public:
    ReportPrinting();
    ~ReportPrinting();

    QPrinter &printer() const { return *m_printer; }

    // The print dialog (pages 1 to the count, copies and collation; no selection, current page or
    // file), then the chosen pages as the job "Report". False when cancelled or when nothing was
    // printed.
    bool print(QWidget *parent, const QTextDocument &document, const PrintSettings &settings, const QDate &date,
               const QTime &time);

    // Prints pages `from` to `to` (from 1) of a laid-out report on its device; a long run shows a
    // progress dialog over `parent` whose Cancel aborts the printer. False when aborted or failed.
    static bool printPages(ReportPaginator &pages, QPrinter &printer, int from, int to, QWidget *parent);

private:
    std::unique_ptr<QPrinter> m_printer;
};
