#include "platform/print/qtprinterdevice.h"

#include "platform/offthread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include <climits>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's print dialog tries a file name that does not exist yet by making the file and removing
// it again, before it accepts. For a link whose file does not exist yet that makes the file and
// removes the link: both are put back as they were, so that the print goes through the link as a
// save does. The link is noted while its name is in the dialog, as the trial removes it.
class PrintDialog final : public QPrintDialog
{
public:
    PrintDialog(QPrinter *printer, QWidget *parent) : QPrintDialog(printer, parent)
    {
        m_name = findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!m_name)
            return;
        connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) { noteLink(text); });
        noteLink(m_name->text());
    }

    void accept() override
    {
        struct stat status;
        if (m_name && m_name->isEnabled() && m_name->text() == m_linkName && !m_link.isEmpty()
            && ::lstat(QFile::encodeName(m_linkName).constData(), &status) != 0) {
            const QByteArray target = QFile::encodeName(m_linkTarget);
            if (::lstat(target.constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0)
                ::unlink(target.constData());
            if (::symlink(m_link.constData(), QFile::encodeName(m_linkName).constData()) != 0)
                qWarning("The link %s could not be made again.", qPrintable(m_linkName));
        }
        QPrintDialog::accept();
    }

private:
    // A link whose file does not exist: its name, its text (relative stays relative) and the
    // file it names.
    void noteLink(const QString &name)
    {
        m_linkName = name;
        m_link.clear();
        m_linkTarget.clear();
        const QByteArray file = QFile::encodeName(name);
        QByteArray text(4096, Qt::Uninitialized);
        const ssize_t length = file.isEmpty() ? -1 : ::readlink(file.constData(), text.data(), size_t(text.size()));
        struct stat status;
        if (length <= 0 || length >= text.size() || ::stat(file.constData(), &status) == 0)
            return;
        m_link = text.left(length);
        m_linkTarget = QFileInfo(name).symLinkTarget();
    }

    QLineEdit *m_name = nullptr;
    QString m_linkName;
    QByteArray m_link;
    QString m_linkTarget;
};

// The PDF engine drops a write that failed without telling why: a write of our own at the end
// of the file it left meets the same cause (a full disk, a quota, a file size limit).
AtomicFile::Fault faultAtTheEnd(AtomicFile &out, QString *detail)
{
    QIODevice &file = out.device();
    if (!file.isOpen() || !file.seek(file.size()) || out.write(QByteArray(65536, '\0'))) {
        detail->clear();
        return AtomicFile::Fault::Other;
    }
    *detail = out.errorString();
    return out.fault();
}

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
    PrintDialog dialog(&m_printer, parent);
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
    m_aborted = false;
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

void QtPrinterDevice::abort()
{
    m_aborted = m_out != nullptr;
    m_job ? m_job->abort() : m_printer.abort();
}

bool QtPrinterDevice::finishJob(bool painted)
{
    if (!m_out)
        return painted;
    m_job.reset();
    const std::unique_ptr<AtomicFile> out = std::move(m_out);
    if (std::exchange(m_aborted, false))
        return false;
    // The PDF engine does not tell a write that failed (a full disk): a whole PDF ends with its
    // end-of-file mark. Syncing a long report's tens of megabytes may take a busy disk a while:
    // the check and the commit run off this thread, the windows painted meanwhile.
    bool committed = false;
    runOffThread([&] {
        QFile written(out->temporaryPath());
        const bool whole = painted && written.open(QIODevice::ReadOnly)
                           && written.seek(qMax<qint64>(0, written.size() - 1024))
                           && written.read(1024).contains("%%EOF");
        written.close();
        if (!whole) {
            m_fault = faultAtTheEnd(*out, &m_faultDetail);
            return;
        }
        committed = out->commit();
        if (!committed) {
            m_fault = out->fault();
            m_faultDetail = out->errorString();
        }
    });
    return committed;
}

QString QtPrinterDevice::target() const
{
    const QString file = m_out ? m_file : m_printer.outputFileName();
    return file.isEmpty() ? m_printer.printerName() : QDir::toNativeSeparators(file);
}
