#include "workspace/completionmark.h"

#include "appointments/appointmentrecord.h"

void toggleCompletion(AppointmentRecord &row)
{
    if (row.completion == 100) {
        row.completion = 0;
        return;
    }
    row.completion = 100;
    if (row.remindCheck == QLatin1String("Y")) {
        row.remindCheck = QStringLiteral("G");
        row.remind.reset();
    }
}

OccurrenceMove markCompleted(AppContext &context, qint64 id, QDate shownDay)
{
    return changeOccurrence(context, id, shownDay, &toggleCompletion);
}
