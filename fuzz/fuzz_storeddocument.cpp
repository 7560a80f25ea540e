// Fuzz entry point for the stored rich-text form: any bytes must load without a crash, and any
// document that loads must store again deterministically.

#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

using namespace RichText;

namespace {

StoredLimits fuzzLimits()
{
    // Smaller than the defaults so that one input stays fast; the checks are the same code.
    StoredLimits limits;
    limits.maxCellsPerTable = 2000;
    limits.maxCells = 5000;
    limits.maxTextLength = 1024 * 1024;
    limits.maxPictureBytes = 1024 * 1024;
    limits.maxPicturePixels = 1024 * 1024;
    return limits;
}

void check(const QByteArray &bytes)
{
    const StoredLimits limits = fuzzLimits();
    QTextDocument doc;
    const LoadResult result = loadDocument(bytes, &doc, limits);
    plainTextOfStored(bytes, limits);
    doc.documentLayout()->documentSize();   // lay out what was loaded
    // Saved within the same limits: the writer refuses what its reader would.
    const QByteArray saved = saveDocument(&doc, nullptr, limits);
    if (result == LoadResult::Empty && !saved.isEmpty())
        std::abort();
    if (saved.isEmpty())
        return;
    QTextDocument again;
    if (loadDocument(saved, &again, limits) != LoadResult::Document || saveDocument(&again) != saved)
        std::abort();
    if (plainTextOfStored(saved, limits) != plainText(&again))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_storeddocument";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    check(bytes);
    // Most random inputs lack the header; give them a second life behind it.
    if (!isStoredDocument(bytes))
        check(QByteArray(storedMagic, storedMagicSize) + bytes);
    return 0;
}
