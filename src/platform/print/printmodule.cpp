// The printer, a module of its own: the program loads it when a report is first previewed, set
// up or printed, so Qt's print support and CUPS stay out of the start.
#include "platform/print/qtprinterdevice.h"

extern "C" Q_DECL_EXPORT PrinterDevice *ambrellCreatePrinterDevice() { return new QtPrinterDevice; }
