#pragma once

#include "platform/printerdevice.h"

#include <QPrinter>
#include <QString>

// The printer through Qt's print support: a high-resolution QPrinter with Qt's print and page
// setup dialogs.
class QtPrinterDevice final : public PrinterDevice
{
public:
    QtPrinterDevice() : m_printer(QPrinter::HighResolution) {}

    QPagedPaintDevice &device() override { return m_printer; }
    bool choosePages(QWidget *parent, int pageCount, int *from, int *to) override;
    void choosePaper(QWidget *parent) override;
    void setJobName(const QString &name) override { m_printer.setDocName(name); }
    void abort() override { m_printer.abort(); }
    bool beginJob() override;
    bool finishJob(bool painted) override;
    QString target() const override;

    QPrinter &printer() { return m_printer; }

private:
    QPrinter m_printer;
    QString m_file;      // the chosen output file of the job under way
    QString m_writing;   // the file it is written to meanwhile
};
