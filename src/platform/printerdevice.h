#pragma once

#include "platform/atomicfile.h"

#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QString;
class QWidget;

// The desktop's printer (CUPS through Qt's print support) as reports are laid out for and
// printed on it.
class PrinterDevice
{
public:
    virtual ~PrinterDevice() = default;

    // The device pages are laid out for and painted on: the chosen printer's paper and resolution.
    virtual QPagedPaintDevice &device() = 0;
    // The device the job under way is painted on, between beginJob() and finishJob(): device()
    // itself where the job needs no device of its own.
    virtual QPagedPaintDevice &jobDevice() { return device(); }
    // The print dialog for a document of `pageCount` pages: pages 1 to the count, copies and
    // collation, printing to a PDF file; no selection or current page. False when cancelled;
    // otherwise the pages chosen, `*to` past the last page when all are.
    virtual bool choosePages(QWidget *parent, int pageCount, int *from, int *to) = 0;
    // The printer's own setup: printer, paper size and orientation, kept whatever the answer.
    virtual void choosePaper(QWidget *parent) = 0;
    // The job's name in the printer's queue.
    virtual void setJobName(const QString &name) = 0;
    // Drops the job being painted.
    virtual void abort() = 0;
    // Before the first page is painted: a job printed to a file (PDF) is written beside the
    // chosen name, so that the file of that name stays whole until the job is. False when the
    // job cannot start there.
    virtual bool beginJob() = 0;
    // After the painting ended (`painted`: every page, and the device closed well): the file
    // written beside takes the chosen name, or goes. False when the job did not reach its target.
    virtual bool finishJob(bool painted) = 0;
    // Where the job goes, for messages: the file's name, or the printer's.
    virtual QString target() const = 0;
    // Why the last job did not reach its file, when that is known; and the system's words for it.
    virtual AtomicFile::Fault fault() const { return AtomicFile::Fault::None; }
    virtual QString faultDetail() const { return {}; }
};

// The printer of the print module ("ambrell-print"), looked for in `moduleFolders` (see
// platform/modulefolders.h), in order. Null when the module is missing or does not load.
std::unique_ptr<PrinterDevice> createPrinterDevice(const QStringList &moduleFolders);
