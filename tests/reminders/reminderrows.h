#pragma once

#include "../appointments/tasksdb.h"

// A plain appointment whose reminder is armed `leadMinutes` before its begin.
inline AppointmentRecord reminded(const QString &title, Moment begin, int leadMinutes)
{
    AppointmentRecord r = TasksDb::appointment(title, begin, begin.addMinutes(60));
    r.remindCheck = QStringLiteral("Y");
    r.remindBefore = leadMinutes;
    r.remindBeforeVal = QStringLiteral("0");
    r.remind = begin.addMinutes(-leadMinutes);
    return r;
}
