// Fuzz entry point for the calendar reader: any bytes read without a crash or a hang, in a zone
// with daylight time, and every event read has a repetition the editor shows, not completed, and
// its added dates in order.

#include "exchange/vcalendarreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTimeZone zone("Europe/Berlin");
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &input : {bytes, "BEGIN:VCALENDAR\r\n" + bytes + "\r\nEND:VCALENDAR\r\n"}) {
        for (const AppointmentEditorState &event : readVCalendar(input, zone)) {
            if (event.kind() < 0 || event.completion != 0 || event.priority < 0 || event.priority > 2)
                std::abort();
            // Added dates: each once, in order, within the limit, none ending before it begins.
            const auto &added = event.addedOccurrences;
            if (added.size() > AppointmentEditorState::MaxAddedOccurrences)
                std::abort();
            for (qsizetype i = 0; i < added.size(); ++i) {
                const AppointmentEditorState::AddedOccurrence &a = added.at(i);
                if ((i > 0 && !(added.at(i - 1).begin < a.begin)) || (a.end && *a.end < a.begin))
                    std::abort();
            }
        }
    }
    return 0;
}
