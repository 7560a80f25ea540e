#include "exchange/vcalendarreader.h"

#include "appointments/recurrence.h"
#include "data/shownline.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

int number(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return -1;
    return digits.toInt();
}

bool startsWithNoCase(QByteArrayView text, const char *prefix)
{
    const qsizetype n = qsizetype(std::strlen(prefix));
    return text.size() >= n && qstrnicmp(text.data(), n, prefix, n) == 0;
}

// Times of a file as written: nothing converted yet, since the zone a TZID names may be defined
// further down the file.
struct WrittenTime
{
    QDate date;
    QTime time;
    bool utc = false;
    bool dateOnly = false; // a whole day
};

std::optional<WrittenTime> readWrittenTime(QStringView v, bool dateOnly)
{
    if (dateOnly || (v.size() == 8 && number(v) >= 0)) {
        const QDate date(v.size() == 8 ? number(v.mid(0, 4)) : -1, number(v.mid(4, 2)), number(v.mid(6, 2)));
        if (v.size() != 8 || !date.isValid() || date.year() < 1)
            return std::nullopt;
        return WrittenTime{date, QTime(0, 0), false, true};
    }
    if (v.size() < 8)
        return std::nullopt;
    const bool oneDigitDay = v.at(7) == u'T';
    const int year = number(v.mid(0, 4));
    const int month = number(v.mid(4, 2));
    const int day = number(v.mid(6, oneDigitDay ? 1 : 2));
    const qsizetype t = oneDigitDay ? 8 : 9;
    if (v.size() < t + 6)
        return std::nullopt;
    const int hour = number(v.mid(t, 2));
    const int minute = number(v.mid(t + 2, 2));
    const int second = number(v.mid(t + 4, 2));
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (year < 0 || month < 0 || day < 0 || !date.isValid() || hour < 0 || minute < 0 || second < 0 || !time.isValid())
        return std::nullopt;
    const bool utc = v.size() > t + 6 && (v.at(t + 6) == u'Z' || v.at(t + 6) == u'z');
    return WrittenTime{date, time, utc, false};
}

// A naive local time as a value to compare: the date and time in UTC, whatever the system's zone.
QDateTime naive(QDate date, QTime time) { return QDateTime(date, time, QTimeZone::utc()); }

// Whether the system's zone database has a zone of this name. QTimeZone takes any word of three
// letters or more as a POSIX rule ("Eastern" as UTC, "Zone1" as an hour behind it), and lists
// only the main names, not "EST", "Etc/GMT+5" or "US/Eastern": a file of the database decides.
const char *const ZoneFolders[] = {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/"};

// A name that can only be a file of the zone database: no path of its own.
bool isPlainZoneName(const QByteArray &tzid)
{
    if (tzid.isEmpty() || tzid.startsWith('/') || tzid.contains(".."))
        return false;
    for (const char c : tzid)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_'
              || c == '-' || c == '+'))
            return false;
    return true;
}

// "localtime" (a link of the database to the machine's own zone) names no zone of the file's:
// it reads as the machine's, and says nothing of where the file was written.
bool meansMachineZone(const QByteArray &tzid)
{
    if (tzid.compare("localtime", Qt::CaseInsensitive) == 0)
        return true;
    if (!isPlainZoneName(tzid))
        return false;
    for (const char *folder : ZoneFolders) {
        const QFileInfo info(QLatin1String(folder) + QString::fromLatin1(tzid));
        if (info.isSymLink() && QFileInfo(info.symLinkTarget()).fileName() == QLatin1String("localtime"))
            return true;
    }
    return false;
}

bool isDatabaseZone(const QByteArray &tzid)
{
    if (meansMachineZone(tzid))
        return false;
    if (QTimeZone::isTimeZoneIdAvailable(tzid))
        return true;
    if (!isPlainZoneName(tzid))
        return false;
    for (const char *folder : ZoneFolders)
        if (QFileInfo(QLatin1String(folder) + QString::fromLatin1(tzid)).isFile())
            return true;
    return false;
}

// The system's zone of a TZID: an IANA name or a Windows one ("Eastern Standard Time"); invalid
// when neither.
QTimeZone namedZone(const QByteArray &tzid)
{
    if (isDatabaseZone(tzid))
        return QTimeZone(tzid);
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
    return iana.isEmpty() ? QTimeZone() : QTimeZone(iana);
}

// "+0530", "-0500", "+053000": seconds east of UTC.
std::optional<int> readOffset(QStringView v)
{
    v = v.trimmed();
    if (v.size() != 5 && v.size() != 7)
        return std::nullopt;
    const int sign = v.at(0) == u'-' ? -1 : v.at(0) == u'+' ? 1 : 0;
    const int hours = number(v.mid(1, 2));
    const int minutes = number(v.mid(3, 2));
    const int seconds = v.size() == 7 ? number(v.mid(5, 2)) : 0;
    if (sign == 0 || hours < 0 || minutes < 0 || seconds < 0 || hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60 + seconds);
}

// An iCalendar DURATION ("PT1H30M", "P1D", "-P1W"): whole days and the milliseconds beyond them.
struct Duration
{
    qint64 days = 0;
    qint64 ms = 0;
};

std::optional<Duration> readDuration(QStringView v)
{
    v = v.trimmed();
    int sign = 1;
    if (!v.isEmpty() && (v.at(0) == u'+' || v.at(0) == u'-')) {
        sign = v.at(0) == u'-' ? -1 : 1;
        v = v.mid(1);
    }
    if (v.size() < 2 || v.at(0).toUpper() != u'P')
        return std::nullopt;
    Duration d;
    bool inTime = false, any = false;
    qint64 value = -1;
    for (qsizetype i = 1; i < v.size(); ++i) {
        const QChar c = v.at(i).toUpper();
        if (c >= u'0' && c <= u'9') {
            value = std::max<qint64>(value, 0) * 10 + (c.unicode() - '0');
            if (value > 100000000)
                return std::nullopt;
            continue;
        }
        if (c == u'T' && value < 0 && !inTime) {
            inTime = true;
            continue;
        }
        if (value < 0)
            return std::nullopt;
        if (!inTime && c == u'W')
            d.days += value * 7;
        else if (!inTime && c == u'D')
            d.days += value;
        else if (inTime && c == u'H')
            d.ms += value * 3600000;
        else if (inTime && c == u'M')
            d.ms += value * 60000;
        else if (inTime && c == u'S')
            d.ms += value * 1000;
        else
            return std::nullopt;
        value = -1;
        any = true;
    }
    if (!any || value >= 0)
        return std::nullopt;
    d.days *= sign;
    d.ms *= sign;
    return d;
}

// "MO" .. "SU" as 1 Monday .. 7 Sunday; 0 when not a weekday.
int weekdayOf(QStringView v)
{
    static const char *const names[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (int i = 0; i < 7; ++i)
        if (v.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// A BYDAY item: "2SU", "-1FR", "MO". week 0: no position.
struct WeekdayItem
{
    int week = 0;
    int weekday = 0; // 0: the item does not read
};

WeekdayItem weekdayItem(QStringView v)
{
    v = v.trimmed();
    if (v.size() < 2)
        return {};
    const int weekday = weekdayOf(v.right(2));
    QStringView position = v.chopped(2);
    int sign = 1;
    if (!position.isEmpty() && (position.at(0) == u'+' || position.at(0) == u'-')) {
        sign = position.at(0) == u'-' ? -1 : 1;
        position = position.mid(1);
    }
    const int week = position.isEmpty() ? 0 : number(position);
    if (weekday == 0 || week < 0 || week > 53)
        return {};
    return {sign * week, weekday};
}

// The "KEY=value" parts of a rule, keys in upper case.
QHash<QString, QString> ruleParts(const QStringList &items)
{
    QHash<QString, QString> parts;
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq > 0)
            parts.insert(item.left(eq).trimmed().toUpper(), item.mid(eq + 1).trimmed());
    }
    return parts;
}

// The program's `DOW` (1 Sunday .. 7 Saturday) of an ISO weekday (1 Monday .. 7 Sunday).
int programDow(int isoWeekday) { return isoWeekday % 7 + 1; }

// The pattern of an iCalendar RRULE that the program's recurrence repeats in the same way; none
// for the others. The series end is not set here. begin is the start's date in the system's zone,
// written the date the file gives it: the rule's days are days of the written one.
std::optional<RecurrencePattern> patternOfRule(const QHash<QString, QString> &parts, QDate begin, QDate written,
                                               bool sundayFirst)
{
    static const QStringList known = {"FREQ", "INTERVAL", "COUNT", "UNTIL", "BYDAY", "BYMONTHDAY", "BYMONTH",
                                      "BYSETPOS", "WKST"};
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (!known.contains(it.key()))
            return std::nullopt; // hours, year days, week numbers: nothing the program repeats by
    const QString freq = parts.value(QStringLiteral("FREQ")).toUpper();
    const int interval = parts.contains(QStringLiteral("INTERVAL")) ? number(parts.value(QStringLiteral("INTERVAL"))) : 1;
    if (interval < 1 || interval > 999)
        return std::nullopt;
    const auto list = [&parts](const char *key) {
        const QString value = parts.value(QLatin1String(key));
        return value.isEmpty() ? QStringList() : value.split(u',');
    };
    const QStringList byDay = list("BYDAY"), byMonthDay = list("BYMONTHDAY"), byMonth = list("BYMONTH"),
                      bySetPos = list("BYSETPOS");
    if (bySetPos.size() > 1 || byMonth.size() > 1 || byMonthDay.size() > 1)
        return std::nullopt;
    QList<WeekdayItem> days;
    for (const QString &d : byDay) {
        const WeekdayItem item = weekdayItem(d);
        if (item.weekday == 0)
            return std::nullopt;
        days.append(item);
    }
    // Days of the week or month named in the start's own zone lie elsewhere in the system's; only
    // plain weekdays of a weekly rule move along with the start.
    const qint64 shift = written.daysTo(begin);
    if (shift != 0 && freq != u"WEEKLY" && (!byDay.isEmpty() || !byMonthDay.isEmpty()))
        return std::nullopt;
    if (shift != 0 && !byMonth.isEmpty() && written.month() != begin.month())
        return std::nullopt;
    // One positioned weekday ("2TU", or "TU" with BYSETPOS=2) as `W_NUM` and `DOW`; the program's
    // fifth-else-fourth is the last one of the month.
    const auto positioned = [&](RecurrencePattern &p) {
        if (days.size() != 1 || !byMonthDay.isEmpty())
            return false;
        int week = days.first().week;
        if (!bySetPos.isEmpty()) {
            if (week != 0)
                return false;
            const QString position = bySetPos.first().trimmed();
            week = position == u"-1" ? -1 : number(position);
        }
        if (week == -1)
            week = 5; // the last of the month: the program's fifth, else fourth
        else if (week < 1 || week > 4)
            return false; // a fifth that some months lack is no rule of the program's
        p.wNum = week;
        p.dow = programDow(days.first().weekday);
        return true;
    };
    // Day of the month; -1 (the last day) as 31. A day that some of the rule's months lack is
    // skipped there, where the program would move it to the month's last day: none.
    const auto monthDay = [&](int month) -> int {
        if (byMonthDay.isEmpty() && !byDay.isEmpty())
            return 0;
        const QString d = byMonthDay.isEmpty() ? QString::number(begin.day()) : byMonthDay.first().trimmed();
        if (d == u"-1")
            return 31;
        const int n = number(d);
        const int shortest = month == 0 ? 28 : QDate(2023, month, 1).daysInMonth(); // 2023: no leap day
        return n >= 1 && n <= shortest ? n : 0;
    };

    RecurrencePattern p;
    // Months and years repeat on a day of the month or on a positioned weekday.
    const auto onDayOrWeekday = [&](RepeatCode onDay, RepeatCode onWeekday) -> std::optional<RecurrencePattern> {
        if (days.isEmpty() && bySetPos.isEmpty()) {
            p.repeat = onDay;
            p.dayM = monthDay(p.monthY);
            return p.dayM > 0 ? std::optional(p) : std::nullopt;
        }
        p.repeat = onWeekday;
        return positioned(p) ? std::optional(p) : std::nullopt;
    };
    if (freq == u"DAILY") {
        if (!byMonthDay.isEmpty() || !byMonth.isEmpty() || !bySetPos.isEmpty())
            return std::nullopt;
        if (days.isEmpty()) {
            p.repeat = RepeatCode::EveryNDays;
            p.countVal = interval;
            return p;
        }
        QList<int> weekdays;
        for (const WeekdayItem &d : days)
            if (d.week == 0)
                weekdays.append(d.weekday);
        std::sort(weekdays.begin(), weekdays.end());
        if (interval == 1 && weekdays == QList<int>{1, 2, 3, 4, 5}) {
            p.repeat = RepeatCode::EveryWeekday;
            return p;
        }
        return std::nullopt;
    }
    if (freq == u"WEEKLY") {
        if (!byMonthDay.isEmpty() || !byMonth.isEmpty() || !bySetPos.isEmpty())
            return std::nullopt;
        p.repeat = RepeatCode::Weekly;
        p.countVal = interval;
        const int ruleWeekStart = parts.contains(QStringLiteral("WKST")) ? weekdayOf(parts.value(QStringLiteral("WKST"))) : 1;
        if (ruleWeekStart == 0)
            return std::nullopt;
        // Every few weeks, several days go by the rule's weeks; the program's weeks begin on the
        // user's first day. Both must put the days (moved with the start) in one week alike.
        const int weekStartOffset = ((sundayFirst ? 7 : 1) - ruleWeekStart + 7) % 7;
        std::optional<qint64> programWeek;
        for (const WeekdayItem &d : days) {
            if (d.week != 0)
                return std::nullopt;
            const qint64 day = (d.weekday - ruleWeekStart + 7) % 7 + shift; // from the rule's week start
            const qint64 week = (day - weekStartOffset + 70) / 7; // whole weeks, kept positive
            if (interval > 1 && programWeek && *programWeek != week)
                return std::nullopt;
            programWeek = week;
            p.weekDays |= RecurrencePattern::weekDayBit(programDow(int(((d.weekday - 1 + shift) % 7 + 7) % 7 + 1)));
        }
        if (p.weekDays == 0)
            p.weekDays = RecurrencePattern::weekDayBit(programDow(begin.dayOfWeek()));
        return p;
    }
    if (freq == u"MONTHLY") {
        if (!byMonth.isEmpty())
            return std::nullopt;
        p.countVal = interval;
        return onDayOrWeekday(RepeatCode::MonthlyOnDay, RepeatCode::MonthlyOnWeekday);
    }
    if (freq == u"YEARLY") {
        if (interval != 1)
            return std::nullopt; // the program repeats a year at a time
        if (byMonth.isEmpty() && !byMonthDay.isEmpty())
            return std::nullopt; // a day of every month
        if (byMonth.isEmpty() && !byDay.isEmpty())
            return std::nullopt; // weekdays counted in the whole year
        p.monthY = byMonth.isEmpty() ? begin.month() : number(byMonth.first());
        if (p.monthY < 1 || p.monthY > 12)
            return std::nullopt;
        return onDayOrWeekday(RepeatCode::YearlyOnDay, RepeatCode::YearlyOnWeekday);
    }
    return std::nullopt;
}

// The day a yearly observance rule gives in a year.
std::optional<QDate> ruleDay(const CalendarZones::Observance &o, int year)
{
    const QDate first(year, o.month, 1);
    if (!first.isValid())
        return std::nullopt;
    QDate d;
    if (o.weekday == 0) {
        d = QDate(year, o.month, o.monthDay > 0 ? o.monthDay : o.start.date().day());
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    if (o.week > 0) {
        d = first.addDays((o.weekday - first.dayOfWeek() + 7) % 7 + 7 * (o.week - 1));
    } else if (o.week < 0) {
        const QDate last(year, o.month, first.daysInMonth());
        d = last.addDays(-((last.dayOfWeek() - o.weekday + 7) % 7) - 7 * (-o.week - 1));
    } else {
        const QDate from(year, o.month, std::max(1, o.monthDay));
        d = from.addDays((o.weekday - from.dayOfWeek() + 7) % 7);
    }
    if (!d.isValid() || d.month() != o.month)
        return std::nullopt;
    return d;
}

// A VTIMEZONE block from its BEGIN line; the index of its END line.
int readZoneBlock(const PropertyLines &lines, int begin, bool escapes, CalendarZones &zones)
{
    QByteArray tzid;
    QList<CalendarZones::Observance> observances;
    std::optional<CalendarZones::Observance> current;
    bool offsetsRead = false, fromRead = false;
    int depth = 0;
    int i = begin + 1;
    for (; i + 1 < lines.count(); ++i) {
        const QByteArrayView t = lines.trimmedView(i);
        if (startsWithNoCase(t, "BEGIN:")) {
            const QByteArrayView kind = t.sliced(6);
            if (depth++ == 0 && (kind.compare("STANDARD", Qt::CaseInsensitive) == 0
                                 || kind.compare("DAYLIGHT", Qt::CaseInsensitive) == 0)) {
                current.emplace();
                offsetsRead = fromRead = false;
            }
            continue;
        }
        if (startsWithNoCase(t, "END:")) {
            if (depth == 0)
                break;
            if (--depth == 0 && current) {
                if (!fromRead)
                    current->offsetFrom = current->offsetTo;
                if (offsetsRead && current->start.isValid())
                    observances.append(*current);
                current.reset();
            }
            continue;
        }
        const QByteArray line = lines.line(i);
        if (line.isEmpty() || line.at(0) == ' ' || line.at(0) == '\t' || depth > 1)
            continue;
        const QByteArray name = PropertyLines::nameOf(line);
        static const QList<QByteArray> read = {"TZID", "DTSTART", "TZOFFSETFROM", "TZOFFSETTO", "RRULE", "RDATE"};
        if (!read.contains(name)) {
            i = lines.lastLineOfBase64(i, escapes);
            continue;
        }
        int last = i;
        const PropertyValue p = lines.read(i, &last, escapes);
        i = last;
        if (p.name == "TZID" && depth == 0) {
            tzid = p.items.join(u';').toUtf8();
            continue;
        }
        if (!current || depth != 1)
            continue;
        if (p.name == "DTSTART") {
            const std::optional<WrittenTime> w = readWrittenTime(p.items.value(0), false);
            if (w)
                current->start = naive(w->date, w->time);
        } else if (p.name == "TZOFFSETFROM" || p.name == "TZOFFSETTO") {
            const std::optional<int> offset = readOffset(p.items.value(0));
            if (offset) {
                (p.name == "TZOFFSETFROM" ? current->offsetFrom : current->offsetTo) = *offset;
                offsetsRead = offsetsRead || p.name == "TZOFFSETTO";
                fromRead = fromRead || p.name == "TZOFFSETFROM";
            }
        } else if (p.name == "RRULE") {
            const QHash<QString, QString> parts = ruleParts(p.items);
            if (parts.value(QStringLiteral("FREQ")).toUpper() != u"YEARLY")
                continue;
            current->month = number(parts.value(QStringLiteral("BYMONTH")));
            const WeekdayItem day = weekdayItem(parts.value(QStringLiteral("BYDAY")));
            current->week = day.week;
            current->weekday = day.weekday;
            // Older writers give the week as a range of days: BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14.
            current->monthDay = number(parts.value(QStringLiteral("BYMONTHDAY")).section(u',', 0, 0));
            if (current->month < 1 || current->month > 12)
                current->month = 0;
            if (const QString until = parts.value(QStringLiteral("UNTIL")); !until.isEmpty())
                if (const std::optional<WrittenTime> w = readWrittenTime(until, false); w)
                    current->until = w->date;
        } else if (p.name == "RDATE") {
            for (const QString &item : p.items.join(u';').split(u','))
                if (const std::optional<WrittenTime> w = readWrittenTime(item.trimmed(), false); w)
                    current->dates.append(naive(w->date, w->time));
        }
    }
    if (!tzid.isEmpty() && !observances.isEmpty())
        zones.add(tzid, observances);
    return i;
}

// Cancelled dates read of one event: far more than a series can be cut into (each one cut
// stores a row), so that the notice can still say how many there were.
constexpr int MaxCancelledRead = 100000;

// An added date (RDATE) as written: a begin, or a period with its end or length.
struct AddedDate
{
    WrittenTime begin;
    std::optional<WrittenTime> end;
    std::optional<Duration> duration;
    QByteArray zone;
};

// One event as the file gives it; its times are converted once the whole file is read.
struct EventBuilder
{
    QString title;
    QStringList description;
    QString priority;
    std::optional<WrittenTime> begin, end;
    QByteArray beginZone, endZone;
    std::optional<Duration> duration;
    QStringList rule;
    // EXDATE: the cancelled occurrences as written, each with its zone.
    QList<std::pair<WrittenTime, QByteArray>> cancelled;
    QList<AddedDate> added; // RDATE
    int addedNotRead = 0;   // RDATE values that do not read, and those beyond what is read
    int cancelledNotRead = 0; // EXDATE values that do not read
    int valuesNotDecoded = 0;
    bool beginError = false;  // a DTSTART that does not read: the event has no begin
    QList<QByteArray> notRead; // names of other values that do not read, left out
    // A moved or cancelled occurrence of the series of the same UID (RECURRENCE-ID).
    QByteArray uid;
    bool overrides = false;   // a RECURRENCE-ID was given
    std::optional<WrittenTime> recurrenceId;
    QByteArray recurrenceIdZone;
    bool thisAndFuture = false; // RANGE=THISANDFUTURE: the later occurrences change too
    bool cancelledStatus = false; // STATUS:CANCELLED


    void apply(const PropertyValue &p)
    {
        if (p.undecodable) {
            ++valuesNotDecoded;
            return;
        }
        if (p.name == "DTSTART" || p.name == "DTEND") {
            const QString value = p.items.value(0);
            if (value.isEmpty())
                return;
            const bool dateOnly = p.param("VALUE").toUpper() == "DATE";
            const std::optional<WrittenTime> w = readWrittenTime(value, dateOnly);
            if (!w) {
                if (p.name == "DTSTART")
                    beginError = true;
                else
                    notRead << p.name; // the event keeps its default end
            } else if (p.name == "DTSTART") {
                begin = w;
                beginZone = p.param("TZID");
            } else {
                end = w;
                endZone = p.param("TZID");
            }
        } else if (p.name == "DURATION") {
            if (!p.items.isEmpty()) {
                duration = readDuration(p.items.first());
                if (!duration)
                    notRead << p.name;
            }
        } else if (p.name == "RRULE") {
            if (!p.items.isEmpty())
                rule = p.items;
        } else if (p.name == "EXDATE") {
            const bool dateOnly = p.param("VALUE").toUpper() == "DATE";
            const QByteArray zone = p.param("TZID");
            // vCalendar 1.0 separates the dates with ";", iCalendar with ",".
            for (const QString &item : p.items.join(u',').split(u',', Qt::SkipEmptyParts)) {
                if (cancelled.size() > MaxCancelledRead)
                    break;
                if (const std::optional<WrittenTime> w = readWrittenTime(item.trimmed(), dateOnly))
                    cancelled.append({*w, zone});
                else
                    ++cancelledNotRead;
            }
        } else if (p.name == "RDATE") {
            const QByteArray type = p.param("VALUE").toUpper();
            const QByteArray zone = p.param("TZID");
            for (const QString &item : p.items.join(u',').split(u',', Qt::SkipEmptyParts)) {
                if (added.size() > MaxCancelledRead) {
                    ++addedNotRead;
                    continue;
                }
                // A period: "start/end" or "start/duration".
                const QStringView v = QStringView(item).trimmed();
                const qsizetype slash = v.indexOf(u'/');
                const std::optional<WrittenTime> begin =
                    readWrittenTime(slash < 0 ? v : v.first(slash), type == "DATE");
                AddedDate date{begin.value_or(WrittenTime()), std::nullopt, std::nullopt, zone};
                if (begin && slash >= 0) {
                    const QStringView rest = v.mid(slash + 1);
                    if (!rest.isEmpty() && (rest.at(0) == u'P' || rest.at(0) == u'p' || rest.at(0) == u'+'
                                            || rest.at(0) == u'-'))
                        date.duration = readDuration(rest);
                    else
                        date.end = readWrittenTime(rest, false);
                }
                if (begin && (slash < 0 || date.duration || date.end))
                    added.append(date);
                else
                    ++addedNotRead;
            }
        } else if (p.name == "DESCRIPTION") {
            if (!p.items.isEmpty())
                description = p.items;
        } else if (p.name == "SUMMARY") {
            for (const QString &s : p.items)
                title = title.isEmpty() ? s : title + u' ' + s;
        } else if (p.name == "PRIORITY") {
            if (!p.items.isEmpty())
                priority = p.items.first();
        } else if (p.name == "UID") {
            uid = p.items.join(u';').toUtf8();
        } else if (p.name == "RECURRENCE-ID") {
            overrides = true;
            recurrenceId = readWrittenTime(p.items.value(0).trimmed(), p.param("VALUE").toUpper() == "DATE");
            recurrenceIdZone = p.param("TZID");
            thisAndFuture = p.param("RANGE").toUpper() == "THISANDFUTURE";
        } else if (p.name == "STATUS") {
            cancelledStatus = p.items.value(0).trimmed().compare(u"CANCELLED", Qt::CaseInsensitive) == 0;
        }
    }

    bool reads() const { return begin && !beginError; }
};

// The instant of a wall time in a zone of the system's database, as iCalendar reads it: a time
// the clocks skip takes the offset before the gap (02:30 is 03:30 where 02:00 becomes 03:00), a
// time they pass twice is its first pass.
QDateTime zonedInstant(QDate date, QTime time, const QTimeZone &zone)
{
    const QDateTime wall = naive(date, time);
    const int early = zone.offsetFromUtc(wall.addDays(-1));
    const int late = zone.offsetFromUtc(wall.addDays(1));
    std::optional<QDateTime> first;
    for (const int offset : {early, late}) {
        const QDateTime at = wall.addSecs(-offset);
        if (zone.offsetFromUtc(at) == offset && (!first || at < *first))
            first = at;
    }
    return first.value_or(wall.addSecs(-early));
}

// The UTC instant of a written time; none for a floating time and for one of a zone neither
// known nor defined by the file (*readAsLocal is then set).
std::optional<QDateTime> writtenInstant(QDate date, QTime time, bool utc, const QByteArray &tzid,
                                        const CalendarZones *fileZones, bool *readAsLocal)
{
    if (utc)
        return QDateTime(date, time, QTimeZone::utc());
    if (tzid.isEmpty())
        return std::nullopt;
    // A zone the file defines wins over a guess from its name: "Eastern" or "Custom" would read
    // as some system rule (or as UTC) otherwise.
    if (fileZones && fileZones->contains(tzid))
        if (const std::optional<int> offset = fileZones->offsetAt(tzid, naive(date, time)))
            return naive(date, time).addSecs(-*offset);
    const QTimeZone named = namedZone(tzid);
    if (named.isValid())
        return zonedInstant(date, time, named);
    if (readAsLocal)
        *readAsLocal = true;
    return std::nullopt;
}

// How the file is read as a whole.
struct CalendarContext
{
    QTimeZone zone;
    CalendarZones zones;
    bool version2 = false; // iCalendar
    bool sundayFirst = false;
};

// High, Normal, Low from a priority text. iCalendar counts 1-4 high, 5 medium, 6-9 low (0 none);
// vCalendar 1.0 files have 1 high and 5 low.
int priorityOf(const QString &text, bool version2)
{
    if (!version2)
        return text == QLatin1String("1") ? 0 : text == QLatin1String("5") ? 2 : 1;
    const int n = number(text);
    return n >= 1 && n <= 4 ? 0 : n >= 6 && n <= 9 ? 2 : 1;
}

// The priority an event's PRIORITY gives; none when it has none, or one that does not read (named
// in `notRead`).
std::optional<int> ownPriority(const QString &text, bool version2, QList<QByteArray> &notRead)
{
    if (text.isEmpty())
        return std::nullopt;
    if (number(text) < 0) {
        notRead << "PRIORITY";
        return std::nullopt;
    }
    return priorityOf(text, version2);
}

std::optional<Moment> writtenMoment(const WrittenTime &w, const QByteArray &tzid, const CalendarContext &c,
                               bool *readAsLocal)
{
    if (w.dateOnly)
        return Moment::fromDate(w.date); // a whole day is the same day everywhere
    const std::optional<QDateTime> at = writtenInstant(w.date, w.time, w.utc, tzid, &c.zones, readAsLocal);
    return at ? utcToLocal(*at, c.zone) : Moment::fromDateTime(w.date, w.time);
}

// Whether an instant is the second pass of a local hour the clocks go back over: its wall time
// then also names an instant before it.
bool inRepeatedHour(const QDateTime &utc, const QTimeZone &zone)
{
    const int now = zone.offsetFromUtc(utc);
    const int before = zone.offsetFromUtc(utc.addDays(-1));
    return before > now && zone.offsetFromUtc(utc.addSecs(-(before - now))) == before;
}

// The repetition of the rule on the state, with its end; false when the program cannot repeat so.
bool applyRule(AppointmentEditorState &s, QDate written, const QStringList &rule, const QByteArray &zone,
               const CalendarContext &c)
{
    const QHash<QString, QString> parts = ruleParts(rule);
    std::optional<RecurrencePattern> pattern = patternOfRule(parts, s.begin.date(), written, c.sundayFirst);
    if (!pattern)
        return false;
    const QString count = parts.value(QStringLiteral("COUNT")), until = parts.value(QStringLiteral("UNTIL"));
    if (!count.isEmpty() && !until.isEmpty())
        return false;
    if (!count.isEmpty()) {
        const int n = number(count);
        const std::optional<QDate> last = n >= 1 ? RecurrenceRules::nthOccurrenceDate(*pattern, s.begin.date(), n, c.sundayFirst)
                                                 : std::nullopt;
        if (!last)
            return false;
        pattern->perType = SeriesEnd::AfterCount;
        pattern->repeatCount = n;
        pattern->perDate = Moment::fromDate(*last);
    } else if (!until.isEmpty()) {
        const std::optional<WrittenTime> w = readWrittenTime(until, false);
        bool local = false;
        // A time without "Z" is one of the start's zone.
        const std::optional<Moment> end = w ? writtenMoment(*w, zone, c, &local) : std::nullopt;
        if (!end)
            return false;
        // An occurrence counts when it begins at or before the moment: on the last day, only
        // when the series' time of day is not later than the moment's.
        QDate last = end->date();
        if (!w->dateOnly && Moment::fromDateTime(last, s.begin.time()).value_or(*end) > *end)
            last = last.addDays(-1);
        pattern->perType = SeriesEnd::OnDate;
        pattern->repeatCount = RecurrenceRules::countOccurrencesUntil(*pattern, s.begin.date(), last, c.sundayFirst);
        pattern->perDate = Moment::fromDate(last);
    }
    const RecurrenceCheck check = RecurrenceRules::validateRecurrence(*pattern, s.begin, s.end, c.sundayFirst);
    if (!check.accepted)
        return false;
    AppointmentEditorRules::moveBegin(s, check.begin);
    s.recurrence = *pattern;
    s.datesEnabled = false;
    return true;
}

// The series' occurrences that EXDATE cancels, for the save to take out of it. Dates on which
// the series has no occurrence cancel nothing; those beyond what the series can be cut into are
// counted for the notice. False when every occurrence of the series is cancelled.
bool cancelOccurrences(AppointmentEditorState &s, const EventBuilder &e, const CalendarContext &c, CalendarFile &file)
{
    if (e.cancelled.isEmpty())
        return true;
    const RecurrenceRow row{s.begin, s.end, s.recurrence};
    QList<QDate> days;
    for (const auto &[written, zone] : e.cancelled) {
        const std::optional<Moment> at = writtenMoment(written, zone.isEmpty() ? e.beginZone : zone, c, nullptr);
        if (!at)
            continue;
        const std::optional<Occurrence> o = RecurrenceRules::occursOnDay(row, at->date(), c.sundayFirst);
        if (o && o->begin.date() == at->date())
            days.append(at->date());
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    if (s.recurrence.perDate) {
        QDate last = s.recurrence.perDate->date();
        if (days.size() >= RecurrenceRules::countOccurrencesUntil(s.recurrence, s.begin.date(), last, c.sundayFirst))
            return false;
    }
    if (days.size() > AppointmentEditorState::MaxCancelledDays) {
        file.cancellationsNotKept += int(days.size()) - AppointmentEditorState::MaxCancelledDays;
        days.resize(AppointmentEditorState::MaxCancelledDays);
    }
    s.cancelledDays = days;
    return true;
}

// An occurrence beside the series: an added date (RDATE) or a moved occurrence (RECURRENCE-ID).
struct AddedCandidate
{
    AppointmentEditorState::AddedOccurrence added;
    QString movedName;       // of a moved occurrence, for the notice when it cannot be kept
    bool secondPass = false; // in the hour the clocks go back, its second pass
};

// The event's added dates (RDATE) and moved occurrences in begin order: added dates each once,
// without those EXDATE cancels and (unless `everyCancelled`) those the appointment itself begins
// at; moved occurrences all, each at its own time. A date without a time takes the appointment's
// time of day. The unknown zones they name go to `localZones`. An added date in the second pass
// of the hour the clocks go back that meets the same wall time is counted in `notKept`: the
// program keeps wall times, and one row would hide the other.
QList<AddedCandidate> addedOccurrences(const AppointmentEditorState &s, const EventBuilder &e,
                                       const QList<AddedCandidate> &moved, const CalendarContext &c,
                                       bool everyCancelled, QList<QByteArray> &localZones, int &notKept)
{
    QList<AddedCandidate> out = moved;
    // As sets: a file may give a hundred thousand of each.
    QSet<qint64> cancelledAt, cancelledDays; // milliseconds, serial days
    if (!e.added.isEmpty()) {
        for (const auto &[written, zone] : e.cancelled) {
            if (written.dateOnly)
                cancelledDays.insert(serialDayOf(written.date));
            else if (const std::optional<Moment> at =
                         writtenMoment(written, zone.isEmpty() ? e.beginZone : zone, c, nullptr))
                cancelledAt.insert(at->msecs());
        }
    }
    const RecurrenceRow row{s.begin, s.end, s.recurrence};
    const qint64 length = s.end.msecs() - s.begin.msecs();
    for (const AddedDate &a : e.added) {
        const QByteArray zone = a.zone.isEmpty() ? e.beginZone : a.zone;
        bool local = false;
        std::optional<Moment> begin;
        bool secondPass = false;
        if (a.begin.dateOnly && !e.begin->dateOnly) {
            begin = Moment::fromDateTime(a.begin.date, s.begin.time());
        } else {
            begin = writtenMoment(a.begin, zone, c, &local);
            if (!a.begin.dateOnly)
                if (const std::optional<QDateTime> at =
                        writtenInstant(a.begin.date, a.begin.time, a.begin.utc, zone, &c.zones, nullptr))
                    secondPass = inRepeatedHour(*at, c.zone);
        }
        std::optional<Moment> end;
        if (begin && a.end)
            end = writtenMoment(*a.end, zone, c, &local);
        else if (begin && a.duration)
            end = begin->addDays(a.duration->days).addMSecs(a.duration->ms);
        else if (begin)
            end = begin->addMSecs(length);
        if (!begin || !end || *end < *begin || !end->date().isValid()) {
            ++notKept;
            continue;
        }
        if (local && !localZones.contains(zone))
            localZones.append(zone);
        if (cancelledAt.contains(begin->msecs()) || cancelledDays.contains(begin->serialDay()))
            continue; // EXDATE takes out added dates too
        if (!everyCancelled) {
            bool same = false;
            if (s.recurrence.repeat == RepeatCode::Once) {
                same = *begin == s.begin;
            } else if (const std::optional<Occurrence> o =
                           RecurrenceRules::occursOnDay(row, begin->date(), c.sundayFirst);
                       o && o->begin == *begin) {
                same = !s.cancelledDays.contains(begin->date());
            }
            if (same) {
                notKept += secondPass ? 1 : 0;
                continue;
            }
        }
        out.append({{*begin, a.end || a.duration ? end : std::nullopt, {}, {}, {}}, {}, secondPass});
    }
    // Moved occurrences first among those of a begin: they carry their own title and length.
    std::stable_sort(out.begin(), out.end(), [](const AddedCandidate &x, const AddedCandidate &y) {
        return x.added.begin != y.added.begin ? x.added.begin < y.added.begin
                                              : !x.movedName.isEmpty() && y.movedName.isEmpty();
    });
    QList<AddedCandidate> kept;
    kept.reserve(out.size());
    for (const AddedCandidate &a : std::as_const(out)) {
        if (!kept.isEmpty() && a.movedName.isEmpty() && kept.constLast().added.begin == a.added.begin) {
            notKept += a.secondPass != kept.constLast().secondPass ? 1 : 0;
            continue;
        }
        kept.append(a);
    }
    return kept;
}

// Whether a series of a zone other than the local one meets the local time differently over its
// span: the program repeats it in local wall time, so an occurrence moves by the difference
// while only one of the two zones is on summer time. A year holds every change of a yearly rule.
bool followsOtherSummerTime(const AppointmentEditorState &s, const WrittenTime &written, const QByteArray &tzid,
                            const CalendarContext &c)
{
    if (written.dateOnly || (!written.utc && tzid.isEmpty()))
        return false; // whole days and floating times are the same everywhere
    QTimeZone named;
    if (!written.utc && !c.zones.contains(tzid)) {
        named = namedZone(tzid);
        if (!named.isValid())
            return false; // read as local time, said so already
    }
    const auto offsetAt = [&](const QDateTime &utc) -> std::optional<int> {
        if (written.utc)
            return 0;
        if (named.isValid())
            return named.offsetFromUtc(utc);
        const QDateTime asNaive = naive(utc.date(), utc.time());
        const std::optional<int> guess = c.zones.offsetAt(tzid, asNaive);
        return guess ? c.zones.offsetAt(tzid, asNaive.addSecs(*guess)) : std::nullopt;
    };
    const QDateTime from = QDateTime(s.begin.date(), s.begin.time(), c.zone).toUTC();
    QDateTime to = from.addDays(366);
    if (s.recurrence.perDate)
        to = std::min(to, QDateTime(s.recurrence.perDate->date().addDays(1), QTime(0, 0), c.zone).toUTC());
    // The difference can change only where one of the zones changes its offset; a zone of the
    // file is looked at every third day (summer times that differ do so for a week or more).
    QList<QDateTime> moments{from};
    for (const QTimeZone &zone : {c.zone, named})
        if (zone.isValid())
            for (const QTimeZone::OffsetData &change : zone.transitions(from, to))
                moments.append(change.atUtc);
    if (!written.utc && !named.isValid())
        for (QDateTime d = from.addDays(3); d < to; d = d.addDays(3))
            moments.append(d);
    std::optional<int> difference;
    for (const QDateTime &utc : std::as_const(moments)) {
        const std::optional<int> offset = offsetAt(utc);
        if (!offset)
            return false;
        const int now = *offset - c.zone.offsetFromUtc(utc);
        if (difference && *difference != now)
            return true;
        difference = now;
    }
    return false;
}

// How the notice names a moved occurrence: its title and the time it was moved from, as written.
QString movedName(const EventBuilder &moved, const EventBuilder &series)
{
    QString name = moved.title.isEmpty() ? series.title : moved.title;
    if (moved.recurrenceId)
        name += QStringLiteral(" (")
                + moved.recurrenceId->date.toString(Qt::ISODate)
                + (moved.recurrenceId->dateOnly ? QString() : u' ' + moved.recurrenceId->time.toString(QStringLiteral("HH:mm")))
                + u')';
    return name;
}

void addValuesNotRead(CalendarFile &file, const QList<QByteArray> &names)
{
    for (const QByteArray &name : names)
        if (const QString n = QString::fromLatin1(name); !file.valuesNotRead.contains(n))
            file.valuesNotRead.append(n);
}

// The series `e` with its moved and cancelled occurrences (RECURRENCE-ID): each one's date is
// taken out of the series as EXDATE takes it out, and a moved one goes beside the series with its
// own time, length and title. Those that cannot be kept are named in `notKept`.
EventBuilder withOverrides(const EventBuilder &series, const QList<const EventBuilder *> &overrides,
                           const CalendarContext &c, QList<AddedCandidate> &moved, QList<QByteArray> &localZones,
                           CalendarFile &file)
{
    EventBuilder e = series;
    for (const EventBuilder *o : overrides) {
        const QString name = movedName(*o, series);
        if (!o->recurrenceId || o->thisAndFuture) {
            file.overridesNotKept.append(name);
            continue;
        }
        e.cancelled.append({*o->recurrenceId, o->recurrenceIdZone});
        if (o->cancelledStatus)
            continue;
        QList<QByteArray> notRead = o->notRead;
        // Its own values where it gives them, the series' otherwise.
        const std::optional<int> priority = ownPriority(o->priority, c.version2, notRead);
        addValuesNotRead(file, notRead);
        file.valuesNotDecoded += o->valuesNotDecoded;
        // Without a begin of its own it stays at its time; without an end, as the event rule
        // reads it: the series' length when it gives no begin either.
        const WrittenTime writtenBegin = o->begin.value_or(*o->recurrenceId);
        const QByteArray beginZone = o->begin ? o->beginZone : o->recurrenceIdZone;
        bool local = false;
        const std::optional<Moment> begin =
            o->beginError ? std::nullopt : writtenMoment(writtenBegin, beginZone, c, &local);
        std::optional<Moment> end;
        bool endRead = true;
        if (begin && o->end) {
            end = writtenMoment(*o->end, o->endZone, c, &local);
            if (end && writtenBegin.dateOnly && o->end->dateOnly && *end <= *begin)
                end = begin->addDays(1);
            endRead = end && *end >= *begin && end->date().isValid();
            if (local && !localZones.contains(o->endZone))
                localZones.append(o->endZone);
        } else if (begin && o->duration) {
            end = begin->addDays(o->duration->days).addMSecs(o->duration->ms);
            endRead = *end >= *begin && end->date().isValid();
        } else if (begin && o->begin) {
            end = writtenBegin.dateOnly ? begin->addDays(1) : *begin;
        }
        if (!begin || !endRead) {
            file.overridesNotKept.append(name);
            continue;
        }
        if (local && !localZones.contains(beginZone))
            localZones.append(beginZone);
        QString title = o->title;
        if (cutToLength(title, LineFieldLength) && !file.valuesCut.contains(u"SUMMARY"))
            file.valuesCut << QStringLiteral("SUMMARY");
        std::optional<QByteArray> description;
        if (!o->description.isEmpty())
            description = o->description.join(u'\n').toUtf8();
        moved.append({{*begin, end, title, description, priority}, name, false});
    }
    return e;
}

std::optional<AppointmentEditorState> eventState(const EventBuilder &series, const QList<const EventBuilder *> &overrides,
                                                 const CalendarContext &c, const NewAppointmentDefaults &defaults,
                                                 CalendarFile &file)
{
    QList<AddedCandidate> moved;
    QList<QByteArray> localZones;
    const EventBuilder e = overrides.isEmpty() ? series : withOverrides(series, overrides, c, moved, localZones, file);
    bool beginLocal = false, endLocal = false;
    const std::optional<Moment> begin = writtenMoment(*e.begin, e.beginZone, c, &beginLocal);
    if (!begin)
        return std::nullopt;
    std::optional<Moment> end;
    if (e.end) {
        end = writtenMoment(*e.end, e.endZone, c, &endLocal);
        // A whole day that ends where it begins (or before) still takes its day.
        if (end && e.begin->dateOnly && e.end->dateOnly && *end <= *begin)
            end = begin->addDays(1);
    } else if (e.duration) {
        end = begin->addDays(e.duration->days).addMSecs(e.duration->ms);
    } else {
        end = e.begin->dateOnly ? begin->addDays(1) : *begin;
    }
    if (!end || !end->date().isValid())
        return std::nullopt;
    AppointmentEditorState s = AppointmentEditorRules::newOnDay(begin->date(), *begin, defaults);
    s.title = e.title;
    if (cutToLength(s.title, LineFieldLength) && !file.valuesCut.contains(u"SUMMARY"))
        file.valuesCut << QStringLiteral("SUMMARY");
    s.begin = *begin;
    s.end = *end;
    if (!e.description.isEmpty())
        s.description = e.description.join(u'\n').toUtf8();
    QList<QByteArray> notRead = e.notRead;
    s.priority = ownPriority(e.priority, c.version2, notRead).value_or(1); // Normal when none reads
    s.completion = 0;
    s.recurrence.repeat = RepeatCode::Once;
    if (!e.rule.isEmpty() && !applyRule(s, e.begin->date, e.rule, e.beginZone, c))
        ++file.repetitionsNotKept;
    bool everyCancelled = false;
    if (s.recurrence.repeat != RepeatCode::Once) {
        everyCancelled = !cancelOccurrences(s, e, c, file);
        if (!everyCancelled && followsOtherSummerTime(s, *e.begin, e.beginZone, c)) {
            const QString name = e.begin->utc ? QStringLiteral("UTC") : QString::fromUtf8(e.beginZone);
            if (!file.seriesZonesOffLocal.contains(name))
                file.seriesZonesOffLocal.append(name);
        }
    }
    if (e.rule.isEmpty() && !e.cancelled.isEmpty()) {
        // A one-time event whose only occurrence is cancelled or moved.
        for (const auto &[written, zone] : e.cancelled) {
            const std::optional<Moment> at = writtenMoment(written, zone.isEmpty() ? e.beginZone : zone, c, nullptr);
            everyCancelled = everyCancelled || (written.dateOnly ? at && at->date() == s.begin.date() : at == s.begin);
        }
    }
    if (beginLocal && !localZones.contains(e.beginZone))
        localZones << e.beginZone;
    if (endLocal && !localZones.contains(e.endZone))
        localZones << e.endZone;
    int addedNotKept = e.addedNotRead;
    const QList<AddedCandidate> candidates = addedOccurrences(s, e, moved, c, everyCancelled, localZones, addedNotKept);
    QList<AppointmentEditorState::AddedOccurrence> added;
    for (const AddedCandidate &a : candidates) {
        if (added.size() < AppointmentEditorState::MaxAddedOccurrences)
            added.append(a.added);
        else if (!a.movedName.isEmpty())
            file.overridesNotKept.append(a.movedName);
        else
            ++addedNotKept;
    }
    if (everyCancelled) {
        if (added.isEmpty()) {
            ++file.seriesEveryOccurrenceCancelled;
            return std::nullopt;
        }
        // Nothing is left of the rule: the first added date is the appointment.
        const AppointmentEditorState::AddedOccurrence first = added.takeFirst();
        const qint64 length = s.end.msecs() - s.begin.msecs();
        s.recurrence = RecurrencePattern();
        s.cancelledDays.clear();
        s.datesEnabled = true;
        s.begin = first.begin;
        s.end = first.end.value_or(first.begin.addMSecs(length));
        if (!first.title.isEmpty())
            s.title = first.title;
        if (first.description)
            s.description = *first.description;
        if (first.priority)
            s.priority = *first.priority;
    }
    s.addedOccurrences = added;
    file.addedDatesNotKept += addedNotKept;
    file.valuesNotDecoded += e.valuesNotDecoded;
    file.cancelledDatesNotRead += e.cancelledNotRead;
    addValuesNotRead(file, notRead);
    for (const QByteArray &zone : std::as_const(localZones)) {
        const QString name = QString::fromUtf8(zone);
        if (!file.zonesReadAsLocal.contains(name))
            file.zonesReadAsLocal.append(name);
    }
    return s;
}

} // namespace

void CalendarZones::add(const QByteArray &tzid, QList<Observance> observances)
{
    m_zones.insert(tzid, std::move(observances));
}

std::optional<int> CalendarZones::offsetAt(const QByteArray &tzid, const QDateTime &local) const
{
    const auto found = m_zones.constFind(tzid);
    if (found == m_zones.cend() || found->isEmpty())
        return std::nullopt;
    // The latest change at or before the time decides; before the first, the offset it left.
    std::optional<QDateTime> latest;
    int offset = 0;
    const Observance *earliest = nullptr;
    const auto consider = [&](const QDateTime &onset, const Observance &o) {
        if (onset <= local && (!latest || onset > *latest)) {
            latest = onset;
            // A time the clocks skip takes the offset before the gap.
            const bool inGap = o.offsetTo > o.offsetFrom && local < onset.addSecs(o.offsetTo - o.offsetFrom);
            offset = inGap ? o.offsetFrom : o.offsetTo;
        }
    };
    for (const Observance &o : *found) {
        if (!earliest || o.start < earliest->start)
            earliest = &o;
        consider(o.start, o);
        for (const QDateTime &d : o.dates)
            consider(d, o);
        if (o.month == 0)
            continue;
        for (int year = local.date().year() - 1; year <= local.date().year(); ++year) {
            const std::optional<QDate> day = ruleDay(o, year);
            if (day && (!o.until || *day <= *o.until)) {
                const QDateTime onset = naive(*day, o.start.time());
                if (onset >= o.start)
                    consider(onset, o);
            }
        }
    }
    return latest ? offset : earliest->offsetFrom;
}

std::optional<Moment> utcToLocal(const QDateTime &utc, const QTimeZone &zone)
{
    if (!utc.isValid() || !zone.isValid())
        return std::nullopt;
    const QDateTime local = utc.toTimeZone(zone);
    return Moment::fromDateTime(local.date(), local.time());
}

std::optional<Moment> readCalendarMoment(const QString &value, const QByteArray &tzid, const QTimeZone &zone,
                                         const CalendarZones *fileZones, bool *readAsLocal)
{
    const std::optional<WrittenTime> w = readWrittenTime(value, false);
    if (!w || w->dateOnly)
        return std::nullopt;
    const std::optional<QDateTime> at = writtenInstant(w->date, w->time, w->utc, tzid, fileZones, readAsLocal);
    return at ? utcToLocal(*at, zone) : Moment::fromDateTime(w->date, w->time);
}

CalendarFile readVCalendarFile(const QByteArray &bytes, const QTimeZone &zone, const NewAppointmentDefaults &defaults,
                               int limit, bool sundayFirst)
{
    CalendarFile file;
    const std::optional<PropertyLines> opened = PropertyLines::openEntryFile(
        bytes, [](QByteArrayView t) { return t.compare("BEGIN:VCALENDAR", Qt::CaseInsensitive) == 0; },
        [](QByteArrayView t) { return t.compare("END:VCALENDAR", Qt::CaseInsensitive) == 0; },
        &file.refusal);
    if (!opened)
        return file;
    const PropertyLines &lines = *opened;

    static const QList<QByteArray> read = {"DTSTART", "DTEND", "DURATION", "RRULE", "EXDATE", "RDATE",
                                           "DESCRIPTION", "SUMMARY", "PRIORITY", "VERSION", "UID",
                                           "RECURRENCE-ID", "STATUS"};
    CalendarContext context;
    context.zone = zone;
    context.sundayFirst = sundayFirst;
    QList<EventBuilder> events;
    EventBuilder calendar; // the calendar's own lines, for a file without entry blocks
    std::optional<EventBuilder> event; // the event being read
    bool inEntry = false; // in an entry block: an event being read, or an entry only counted
    int entries = 0;
    int depth = 0;        // blocks open inside the calendar (or inside the entry)
    for (int i = 1; i + 1 < lines.count(); ++i) {
        const QByteArrayView t = lines.trimmedView(i);
        if (startsWithNoCase(t, "BEGIN:")) {
            const QByteArrayView kind = t.sliced(6);
            const auto is = [&kind](const char *name) { return kind.compare(name, Qt::CaseInsensitive) == 0; };
            if (inEntry || depth > 0) {
                ++depth;
            } else if (is("VEVENT")) {
                inEntry = true;
                ++entries;
                event.emplace(); // the limit counts events that convert, once the zones are known
            } else if (is("VTODO") || is("VJOURNAL") || is("VFREEBUSY")) {
                inEntry = true; // not an appointment
                ++entries;
                ++file.notRead;
            } else if (is("VTIMEZONE")) {
                i = readZoneBlock(lines, i, context.version2, context.zones);
            } else {
                ++depth;
            }
            continue;
        }
        if (startsWithNoCase(t, "END:")) {
            if (depth > 0) {
                --depth;
            } else if (inEntry) {
                inEntry = false;
                if (event) {
                    if (event->reads() || event->overrides) // a cancelled occurrence needs no begin
                        events.append(std::move(*event));
                    else
                        ++file.notRead;
                    event.reset();
                }
            }
            continue;
        }
        const QByteArray line = lines.line(i);
        if (depth > 0 || (inEntry && !event) || line.isEmpty() || line.at(0) == ' ' || line.at(0) == '\t')
            continue; // VALARM and the like; entries only counted; folded lines of skipped properties
        const QByteArray name = PropertyLines::nameOf(line);
        if (!read.contains(name)) {
            // ATTACH and the like, undecoded: the unindented lines of a base64 value go with it.
            i = lines.lastLineOfBase64(i, context.version2);
            continue;
        }
        int last = i;
        const PropertyValue p = lines.read(i, &last, context.version2);
        i = last;
        if (p.name == "VERSION") {
            context.version2 = p.items.value(0).trimmed().startsWith(u'2');
            continue;
        }
        (event ? *event : calendar).apply(p);
    }
    if (event) { // an entry left open at the end of the calendar
        if (event->reads() || event->overrides)
            events.append(std::move(*event));
        else
            ++file.notRead;
    }
    if (entries == 0 && calendar.reads())
        events.append(calendar);

    // Moved and cancelled occurrences go with the series of their UID, written before or after
    // it; one without its series in the file is an event of its own.
    QHash<QByteArray, qsizetype> seriesOfUid;
    for (qsizetype i = 0; i < events.size(); ++i)
        if (!events.at(i).overrides && !events.at(i).uid.isEmpty() && !seriesOfUid.contains(events.at(i).uid))
            seriesOfUid.insert(events.at(i).uid, i);
    QList<QList<const EventBuilder *>> overridesOf(events.size());
    QList<bool> merged(events.size(), false);
    for (qsizetype i = 0; i < events.size(); ++i) {
        const EventBuilder &e = events.at(i);
        if (!e.overrides)
            continue;
        if (const auto found = seriesOfUid.constFind(e.uid); found != seriesOfUid.cend()) {
            overridesOf[*found].append(&e);
            merged[i] = true;
        }
    }
    for (qsizetype i = 0; i < events.size(); ++i) {
        const EventBuilder &e = events.at(i);
        if (merged.at(i))
            continue;
        std::optional<AppointmentEditorState> s;
        if (e.reads() && (limit < 0 || file.events.size() < limit))
            s = eventState(e, overridesOf.at(i), context, defaults, file);
        if (s)
            file.events.append(std::move(*s));
        else
            ++file.notRead;
    }
    if (file.events.isEmpty())
        file.refusal =
            file.seriesEveryOccurrenceCancelled > 0 ? EntryFileRefusal::NoOccurrence : EntryFileRefusal::NoEntry;
    return file;
}

QList<AppointmentEditorState> readVCalendar(const QByteArray &bytes, const QTimeZone &zone,
                                            const NewAppointmentDefaults &defaults)
{
    return readVCalendarFile(bytes, zone, defaults).events;
}
