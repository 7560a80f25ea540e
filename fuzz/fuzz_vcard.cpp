// Fuzz entry point for the card reader: any bytes read without a crash or a hang, and a card
// that reads keeps to the row limit.

#include "exchange/propertylines.h"
#include "exchange/vcardreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Most random inputs lack the frame; give them a second life inside it.
    for (const QByteArray &input : {bytes, "BEGIN:VCARD\r\n" + bytes + "\r\nEND:VCARD\r\n"}) {
        for (const ContactRecord &card : readVCards(input, nullptr, QDate(2024, 1, 1)))
            if (card.fields.count() > MaxCardFieldRows)
                std::abort();
    }
    return 0;
}
