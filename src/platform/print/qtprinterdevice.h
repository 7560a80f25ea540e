#pragma once

#include "platform/printerdevice.h"

#include <QPrinter>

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

    QPrinter &printer() { return m_printer; }

private:
    QPrinter m_printer;
};
