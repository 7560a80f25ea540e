#include "platform/clock.h"

#include <QDateTime>

Moment SystemClock::now() const
{
    const QDateTime local = QDateTime::currentDateTime();
    // The system's own date is always a calendar date.
    return Moment::fromDateTime(local.date(), local.time()).value_or(Moment());
}
