#pragma once

#include "platform/atomicfile.h"
#include "platform/printerdevice.h"

#include <QPrinter>
#include <QString>

#include <memory>

// The printer through Qt's print support: a high-resolution QPrinter with Qt's print and page
// setup dialogs.
class QtPrinterDevice final : public PrinterDevice
{
public:
    // Takes the paper and orientation chosen last in this run (see choosePaper()).
    QtPrinterDevice();

    QPagedPaintDevice &device() override { return m_printer; }
    QPagedPaintDevice &jobDevice() override { return m_job ? *m_job : m_printer; }
    bool choosePages(QWidget *parent, int pageCount, int *from, int *to) override;
    void choosePaper(QWidget *parent) override;
    void setJobName(const QString &name) override { m_printer.setDocName(name); }
    void abort() override;
    bool beginJob() override;
    bool finishJob(bool painted) override;
    QString target() const override;
    AtomicFile::Fault fault() const override { return m_fault; }
    QString faultDetail() const override { return m_faultDetail; }

    QPrinter &printer() { return m_printer; }

private:
    QPrinter m_printer;
    QString m_file;                    // the chosen output file of the job under way
    std::unique_ptr<AtomicFile> m_out; // the file it is written to meanwhile
    bool m_aborted = false;            // the job under way was dropped: no fault to tell
    AtomicFile::Fault m_fault = AtomicFile::Fault::None;
    QString m_faultDetail;
    // The printer a print to a file is painted on. Qt's PDF engine keeps a failed write for its
    // life and drops every later byte, so each job gets an engine of its own.
    std::unique_ptr<QPrinter> m_job;
};
