#include "platform/clock.h"

#include <QDateTime>

Moment SystemClock::now() const
{
    const QDateTime local = QDateTime::currentDateTime();
    return Moment::fromDateTime(local.date(), local.time());
}
