// Fuzz entry point for the calendar reader: any bytes read without a crash or a hang, in a zone
// with daylight time, and every event read has a repetition the editor shows, not completed.

#include "exchange/vcalendarreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTimeZone zone("Europe/Berlin");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &input : {bytes, "BEGIN:VCALENDAR\r\n" + bytes + "\r\nEND:VCALENDAR\r\n"}) {
        for (const AppointmentEditorState &event : readVCalendar(input, zone))
            if (event.kind() < 0 || event.completion != 0 || event.priority < 0 || event.priority > 2)
                std::abort();
    }
    return 0;
}
