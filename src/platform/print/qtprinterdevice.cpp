#include "platform/print/qtprinterdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QStorageInfo>

#include <climits>
#include <optional>

namespace {

// The paper and orientation of the last printer setup: the desktop printer's setup, not one
// report's, so every report printed after in this run takes them, as it takes the margins.
std::optional<QPageLayout> &chosenPaper()
{
    static std::optional<QPageLayout> layout;
    return layout;
}

} // namespace

QtPrinterDevice::QtPrinterDevice() : m_printer(QPrinter::HighResolution)
{
    if (const std::optional<QPageLayout> &paper = chosenPaper()) {
        m_printer.setPageSize(paper->pageSize());
        m_printer.setPageOrientation(paper->orientation());
    }
}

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
    chosenPaper() = m_printer.pageLayout();
}

bool QtPrinterDevice::beginJob()
{
    m_file = m_printer.outputFileName();
    m_out.reset();
    m_fault = AtomicFile::Fault::None;
    m_faultDetail.clear();
    if (m_file.isEmpty())
        return true;
    // The PDF engine empties its file when painting starts and fills it at the end: it writes a
    // file of its own beside the chosen one, which takes the chosen one's place once whole.
    m_out = std::make_unique<AtomicFile>(m_file);
    if (!m_out->open()) {
        m_fault = m_out->fault();
        m_faultDetail = m_out->errorString();
        m_out.reset();
        return false;
    }
    m_job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_job->setOutputFormat(QPrinter::PdfFormat);
    m_job->setOutputFileName(m_out->temporaryPath());
    m_job->setResolution(m_printer.resolution());
    m_job->setPageLayout(m_printer.pageLayout());
    m_job->setFullPage(m_printer.fullPage());
    m_job->setColorMode(m_printer.colorMode());
    m_job->setCopyCount(m_printer.copyCount());
    m_job->setCollateCopies(m_printer.collateCopies());
    m_job->setDocName(m_printer.docName());
    m_job->setCreator(m_printer.creator());
    m_job->setPdfVersion(m_printer.pdfVersion());
    return true;
}

bool QtPrinterDevice::finishJob(bool painted)
{
    if (!m_out)
        return painted;
    m_job.reset();
    const std::unique_ptr<AtomicFile> out = std::move(m_out);
    if (!painted)
        return false;
    // The PDF engine does not tell a write that failed (a full disk): a whole PDF ends with its
    // end-of-file mark.
    QFile written(out->temporaryPath());
    const bool whole = written.open(QIODevice::ReadOnly) && written.seek(qMax<qint64>(0, written.size() - 1024))
                       && written.read(1024).contains("%%EOF");
    written.close();
    if (!whole) {
        const QStorageInfo disk(QFileInfo(out->finalPath()).absolutePath());
        m_fault = disk.isValid() && disk.bytesAvailable() < 65536 ? AtomicFile::Fault::DiskFull : AtomicFile::Fault::Other;
        return false;
    }
    if (!out->commit()) {
        m_fault = out->fault();
        m_faultDetail = out->errorString();
        return false;
    }
    return true;
}

QString QtPrinterDevice::target() const
{
    const QString file = m_out ? m_file : m_printer.outputFileName();
    return file.isEmpty() ? m_printer.printerName() : QDir::toNativeSeparators(file);
}
