#include "platform/print/qtprinterdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QTemporaryFile>

#include <climits>
#include <optional>
#include <cstdio>
#include <utility>

#include <unistd.h>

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
    m_writing.clear();
    if (m_file.isEmpty())
        return true;
    // The PDF engine empties its file when painting starts and fills it at the end: it gets a
    // file of its own beside the chosen one (made owner-only; a file replaced keeps its mode).
    QTemporaryFile beside(m_file + QStringLiteral(".XXXXXX"));
    beside.setAutoRemove(false);
    if (!beside.open())
        return false;
    m_writing = beside.fileName();
    beside.close();
    m_job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_job->setOutputFormat(QPrinter::PdfFormat);
    m_job->setOutputFileName(m_writing);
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
    if (m_writing.isEmpty())
        return painted;
    m_job.reset();
    const QString writing = std::exchange(m_writing, QString());
    bool placed = painted;
    if (placed) {
        // The PDF engine does not tell a write that failed (a full disk): a whole PDF ends
        // with its end-of-file mark.
        QFile written(writing);
        placed = written.open(QIODevice::ReadOnly) && written.seek(qMax<qint64>(0, written.size() - 1024))
                 && written.read(1024).contains("%%EOF") && ::fsync(written.handle()) == 0;
        written.close();
        if (placed && QFileInfo::exists(m_file))
            written.setPermissions(QFileInfo(m_file).permissions());
        placed = placed && std::rename(QFile::encodeName(writing).constData(), QFile::encodeName(m_file).constData()) == 0;
    }
    if (!placed)
        QFile::remove(writing);
    return placed;
}

QString QtPrinterDevice::target() const
{
    const QString file = m_writing.isEmpty() ? m_printer.outputFileName() : m_file;
    return file.isEmpty() ? m_printer.printerName() : QDir::toNativeSeparators(file);
}
