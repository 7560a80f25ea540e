#include "platform/printerdevice.h"

#include <QLibrary>

std::unique_ptr<PrinterDevice> createPrinterDevice(const QStringList &moduleFolders)
{
    for (const QString &folder : moduleFolders) {
        // Never unloaded: the printer's code lives in it.
        QLibrary module(folder + QStringLiteral("/ambrell-print"));
        if (!module.load())
            continue;
        using Create = PrinterDevice *(*)();
        if (const auto create = reinterpret_cast<Create>(module.resolve("ambrellCreatePrinterDevice")))
            return std::unique_ptr<PrinterDevice>(create());
    }
    return nullptr;
}
