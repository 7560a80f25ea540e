#pragma once

// Writing a time-grid event's new times back to its `Tasks` row after a move or a resize with
// the mouse.

#include "data/moment.h"

#include <QDate>
#include <QString>

#include <functional>

class AppContext;
struct AppointmentRecord;

struct OccurrenceMove
{
    enum Outcome {
        Moved,      // written; id names the row that now holds the event
        Unchanged,  // the times are the event's own: nothing written
        EditorOpen, // the record's editor is open: it was brought forward, nothing written
        Gone,       // the row (or, for a series, its occurrence on the day) is gone: nothing written
        Failed,     // the database refused; nothing written, error says why
    };
    Outcome outcome = Failed;
    qint64 id = 0;
    bool split = false; // the occurrence was split off its series and is a one-time row now
    QString error;

    bool accepted() const { return outcome == Moved; }
};

// Moves the occurrence of row id shown on shownDay from its old times to the new ones. A series
// is split at shownDay first, and the occurrence's plain row takes the new times; split and
// update land in one transaction. `Remind`, when set, keeps its lead before the begin;
// `Remind_Check` stays. A write announces the row changed and the reminders to be read again,
// and sets `MarksDirty`; the day is not listed again.
OccurrenceMove moveOccurrence(AppContext &context, qint64 id, Moment oldStart, Moment oldFinish, Moment newStart,
                              Moment newFinish, QDate shownDay);

// The steps every change of one listed occurrence shares: an open editor of the row is raised
// instead; a series is split at shownDay first and the occurrence's plain row is changed; split
// and update land in one transaction; `Modified` is stamped after `change`. Announced as above.
OccurrenceMove changeOccurrence(AppContext &context, qint64 id, QDate shownDay,
                                const std::function<void(AppointmentRecord &)> &change);

// A drop on another day: the occurrence listed on shownDay moves by whole days to day; its
// begin, end and a set `Remind` keep their times of day, so span and lead stay.
OccurrenceMove moveOccurrenceToDay(AppContext &context, qint64 id, QDate shownDay, QDate day);
