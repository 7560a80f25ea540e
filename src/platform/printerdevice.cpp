/*
 * Makes the printer through a factory function found by name in a module.
 */
#include "platform/printerdevice.h"

#include "platform/loadedmodule.h"

std::unique_ptr<PrinterDevice> createPrinterDevice(const QStringList &moduleFolders)
{
    using Create = PrinterDevice *(*)();
    // Nothing checks this cast: Create must match the exported function's signature.
    if (const auto create = reinterpret_cast<Create>(
            moduleFunctionIn(moduleFolders, QStringLiteral("ambrell-print"), "ambrellCreatePrinterDevice")))
        return std::unique_ptr<PrinterDevice>(create());
    return nullptr;
}
