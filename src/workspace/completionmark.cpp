#include "workspace/completionmark.h"

#include "appointments/appointmentrecord.h"

void toggleCompletion(AppointmentRecord &row)
{
    if (row.completion == 100) {
        row.completion = 0;
        return;
    }
    row.completion = 100;
    // A reminder armed or listed in a reminder window is spent: it must not ring for a finished task.
    if (row.remindCheck == QLatin1String("Y") || row.remindCheck == QLatin1String("L")) {
        row.remindCheck = QStringLiteral("G");
        row.remind.reset();
    }
}

OccurrenceMove markCompleted(AppContext &context, qint64 id, QDate shownDay)
{
    return changeOccurrence(context, id, shownDay, &toggleCompletion);
}
