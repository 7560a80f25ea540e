#include "data/moment.h"

#include <cmath>
#include <cstring>

namespace {
const QDate Epoch(1899, 12, 30);
}

qint64 serialDayOf(QDate date) { return Epoch.daysTo(date); }
QDate dateOfSerialDay(qint64 day) { return Epoch.addDays(day); }

Moment Moment::fromSerial(double serial)
{
    if (!std::isfinite(serial))
        return Moment();
    const double whole = std::trunc(serial);
    qint64 ms = std::llround(std::fabs(serial - whole) * double(MsPerDay));
    qint64 day = qint64(whole);
    if (ms >= MsPerDay) { // the fraction rounded up to the next whole day
        ms -= MsPerDay;
        day += serial < 0 ? -1 : 1;
    }
    // Serial -1.25 is 1899-12-29 06:00: for negative serials the fraction still runs forward
    // from the start of the day named by the whole part.
    return fromMSecs(day * MsPerDay + ms);
}

double Moment::toSerial() const
{
    const qint64 day = serialDay();
    const double frac = double(msOfDay()) / double(MsPerDay);
    return day >= 0 ? double(day) + frac : double(day) - frac;
}

Moment Moment::fromDate(QDate date) { return fromSerialDay(serialDayOf(date)); }

Moment Moment::fromDateTime(QDate date, QTime time)
{
    return fromDate(date).addMSecs(time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

QDate Moment::date() const { return dateOfSerialDay(serialDay()); }
QTime Moment::time() const { return QTime::fromMSecsSinceStartOfDay(int(msOfDay())); }

Moment Moment::addMonths(int months) const
{
    return fromDate(date().addMonths(months)).addMSecs(msOfDay());
}

Moment Moment::addYears(int years) const
{
    return fromDate(date().addYears(years)).addMSecs(msOfDay());
}

QString Moment::toString() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString naiveTimeFormat(const QLocale &locale, QLocale::FormatType type)
{
    const QString format = locale.timeFormat(type);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue; // with the spaces around it, folded below
        out += c;
    }
    out = out.simplified();
    return out.isEmpty() ? QStringLiteral("HH:mm:ss") : out;
}

char *toString(const Moment &m)
{
    const QByteArray text = m.toString().toUtf8();
    char *out = new char[size_t(text.size()) + 1];
    std::memcpy(out, text.constData(), size_t(text.size()) + 1);
    return out;
}
