#pragma once

// "Mark as completed" of the appointments page: a toggle between completed and not started,
// without opening the editor.

#include "workspace/occurrencemove.h"

struct AppointmentRecord;

// Anything but exactly 100 (40, NULL, a damaged or too large value) becomes 100, and an armed
// reminder counts as given ("G", `Remind` NULL; amount, unit and alarm stay); 100 becomes 0 and
// the reminder is left as it is, so a spent reminder is never armed again.
void toggleCompletion(AppointmentRecord &row);

// Toggles the occurrence of row id listed on shownDay: a series gives up only that occurrence,
// split off in the same transaction. The result names the row written (the plain row after a
// split) for the view to select.
OccurrenceMove markCompleted(AppContext &context, qint64 id, QDate shownDay);
