#include "platform/print/qtprinterdevice.h"

#include <QPageSetupDialog>
#include <QPrintDialog>

#include <climits>

bool QtPrinterDevice::choosePages(QWidget *parent, int pageCount, int *from, int *to)
{
    QPrintDialog dialog(&m_printer, parent);
    // Printing to a PDF file stays offered: without a printer it is the only way to paper.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setFromTo(1, qMax(1, pageCount));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *from = 1;
    *to = INT_MAX;
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
        *from = m_printer.fromPage();
        *to = m_printer.toPage();
    }
    return true;
}

void QtPrinterDevice::choosePaper(QWidget *parent)
{
    QPageSetupDialog dialog(&m_printer, parent);
    dialog.exec();
}
