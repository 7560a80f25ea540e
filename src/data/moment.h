#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <compare>
#include <optional>

// Division and remainder rounded toward minus infinity (b != 0): the day of a moment before
// 1899-12-30, the weekday of a day before it.
constexpr qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// A naive local date and time, held exactly in milliseconds since 1899-12-30 00:00.
// The database stores moments as REAL serial days (whole days since 1899-12-30, time of day as
// the fraction); all date arithmetic of the program is done on this type, never on QDateTime in
// local time, so daylight-saving gaps cannot shift a reminder or an occurrence.
class Moment
{
public:
    static constexpr qint64 MsPerDay = 86400000;

    constexpr Moment() = default;

    static constexpr Moment fromMSecs(qint64 ms) { Moment m; m.m_ms = ms; return m; }
    // Serial days as stored, rounded to the millisecond. Negative serials follow the stored
    // convention: the whole part is the day, the fraction is the time of that day.
    static Moment fromSerial(double serial);
    // The date at 00:00 (with the time of day, an invalid time counting as 00:00). No moment for
    // an invalid date or one beyond the serial days a file can hold: a caller refuses it rather
    // than store 1899-12-30.
    static std::optional<Moment> fromDate(QDate date);
    static std::optional<Moment> fromDateTime(QDate date, QTime time);
    // Whole days since 1899-12-30 at 00:00.
    static constexpr Moment fromSerialDay(qint64 day) { return fromMSecs(day * MsPerDay); }

    double toSerial() const;
    constexpr qint64 msecs() const { return m_ms; }

    // Whole days since 1899-12-30 (floor), and the milliseconds into that day.
    constexpr qint64 serialDay() const { return floorDiv(m_ms, MsPerDay); }
    constexpr qint64 msOfDay() const { return m_ms - serialDay() * MsPerDay; }

    QDate date() const;
    QTime time() const;
    // The day at 00:00 (DateOf) and the time of day on day 0 (TimeOf).
    constexpr Moment dateOf() const { return fromSerialDay(serialDay()); }
    constexpr Moment timeOf() const { return fromMSecs(msOfDay()); }
    constexpr bool isMidnight() const { return msOfDay() == 0; }

    constexpr Moment addMSecs(qint64 ms) const { return fromMSecs(m_ms + ms); }
    constexpr Moment addSecs(qint64 s) const { return addMSecs(s * 1000); }
    constexpr Moment addMinutes(qint64 min) const { return addMSecs(min * 60000); }
    constexpr Moment addDays(qint64 days) const { return addMSecs(days * MsPerDay); }
    // Calendar months and years; the day is clamped to the target month's length.
    Moment addMonths(int months) const;
    Moment addYears(int years) const;

    // "yyyy-MM-dd HH:mm:ss.zzz", for messages and test output.
    QString toString() const;

    friend constexpr bool operator==(Moment a, Moment b) = default;
    friend constexpr auto operator<=>(Moment a, Moment b) = default;

private:
    qint64 m_ms = 0;
};

// Days between 1899-12-30 and a date, and back.
qint64 serialDayOf(QDate date);
QDate dateOfSerialDay(qint64 day);

// The locale's time format for a moment's time of day, without its time-zone letters: a moment
// has no zone, and formatting one makes Qt look the system zone up on every call.
QString naiveTimeFormat(const QLocale &locale, QLocale::FormatType type);

char *toString(const Moment &m); // QTest pretty-printing
