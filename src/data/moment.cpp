#include "data/moment.h"

#include <cmath>
#include <cstring>

namespace {
const QDate Epoch(1899, 12, 30);
// Far beyond any calendar date (year 9999 is serial 2958465): a damaged value, which would
// overflow the milliseconds.
constexpr double MaxSerial = 1e7;
}

qint64 serialDayOf(QDate date) { return Epoch.daysTo(date); }
QDate dateOfSerialDay(qint64 day) { return Epoch.addDays(day); }

Moment Moment::fromSerial(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > MaxSerial)
        return Moment();
    const double whole = std::trunc(serial);
    const qint64 ms = std::llround(std::fabs(serial - whole) * double(MsPerDay));
    // Serial -1.25 is 1899-12-29 06:00: for negative serials the fraction still runs forward
    // from the start of the day named by the whole part, and a fraction that rounds up to a
    // whole day lands on the next day in time for either sign.
    return fromMSecs(qint64(whole) * MsPerDay + ms);
}

double Moment::toSerial() const
{
    const qint64 day = serialDay();
    const double frac = double(msOfDay()) / double(MsPerDay);
    return day >= 0 ? double(day) + frac : double(day) - frac;
}

std::optional<Moment> Moment::fromDate(QDate date)
{
    if (!date.isValid())
        return std::nullopt;
    const qint64 day = serialDayOf(date);
    if (std::abs(double(day)) > MaxSerial)
        return std::nullopt;
    return fromSerialDay(day);
}

std::optional<Moment> Moment::fromDateTime(QDate date, QTime time)
{
    const std::optional<Moment> day = fromDate(date);
    if (!day)
        return std::nullopt;
    return day->addMSecs(time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

QDate Moment::date() const { return dateOfSerialDay(serialDay()); }
QTime Moment::time() const { return QTime::fromMSecsSinceStartOfDay(int(msOfDay())); }

Moment Moment::addMonths(int months) const
{
    return fromSerialDay(serialDayOf(date().addMonths(months))).addMSecs(msOfDay());
}

Moment Moment::addYears(int years) const
{
    return fromSerialDay(serialDayOf(date().addYears(years))).addMSecs(msOfDay());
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
