#pragma once

// What a row dragged from a workspace list (or an event dragged out of the time grid) carries
// to the month calendar.

#include "data/recordkind.h"

#include <QString>

#include <optional>

class QMimeData;

enum class DragSource { DayList, TimeGrid, AddressList, PasswordList, NoteList };

struct RecordDrag
{
    DragSource source = DragSource::DayList;
    qint64 id = 0;

    RecordKind kind() const;
    // The day list and the time grid move their appointment; the other lists link their record.
    bool movesAppointment() const { return source == DragSource::DayList || source == DragSource::TimeGrid; }

    // Our own type. The data also carries a token made once per run, so that a drag of another
    // process (another Ambrell among them) is never taken for one of ours.
    static const QString MimeType;
    QMimeData *toMimeData() const;
    // None unless the data is ours, of this run, with a known source and a positive ID.
    static std::optional<RecordDrag> fromMimeData(const QMimeData *data);

    friend bool operator==(const RecordDrag &, const RecordDrag &) = default;
};
