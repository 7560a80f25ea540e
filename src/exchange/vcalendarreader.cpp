#include "exchange/vcalendarreader.h"

#include "exchange/propertylines.h"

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

struct EventBuilder
{
    QString title;
    QStringList description;
    QString priority;
    Moment begin, end;
    bool hasBegin = false, hasEnd = false, valueError = false;

    void apply(const PropertyValue &p, const QTimeZone &zone)
    {
        if (p.name == "DTSTART" || p.name == "DTEND") {
            const QString value = p.items.value(0);
            if (value.isEmpty())
                return;
            const std::optional<Moment> m = readCalendarMoment(value, p.param("TZID"), zone);
            if (!m) {
                valueError = true;
            } else if (p.name == "DTSTART") {
                begin = *m;
                hasBegin = true;
            } else {
                end = *m;
                hasEnd = true;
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
        }
    }

    bool ok() const { return hasBegin && hasEnd && !valueError; }

    AppointmentEditorState state(const NewAppointmentDefaults &defaults) const
    {
        AppointmentEditorState s = AppointmentEditorRules::newOnDay(begin.date(), begin, defaults);
        s.title = title;
        s.begin = begin;
        s.end = end;
        if (!description.isEmpty())
            s.description = description.join(u'\n').toUtf8();
        s.priority = priority == QLatin1String("1") ? 0 : priority == QLatin1String("5") ? 2 : 1;
        s.completion = 0;
        s.recurrence.repeat = RepeatCode::Once;
        return s;
    }
};

bool isEntryBlock(const QByteArray &t, const char *verb)
{
    const QByteArray upper = t.toUpper();
    return upper == QByteArray(verb) + ":VEVENT" || upper == QByteArray(verb) + ":VTODO";
}

} // namespace

std::optional<Moment> utcToLocal(const QDateTime &utc, const QTimeZone &zone)
{
    if (!utc.isValid() || !zone.isValid())
        return std::nullopt;
    const QDateTime local = utc.toTimeZone(zone);
    return Moment::fromDateTime(local.date(), local.time());
}

std::optional<Moment> readCalendarMoment(const QString &value, const QByteArray &tzid, const QTimeZone &zone)
{
    const QStringView v(value);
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
    if (utc)
        return utcToLocal(QDateTime(date, time, QTimeZone::utc()), zone);
    if (!tzid.isEmpty()) {
        const QTimeZone named(tzid);
        if (named.isValid())
            return utcToLocal(QDateTime(date, time, named), zone);
    }
    return Moment::fromDateTime(date, time);
}

QList<AppointmentEditorState> readVCalendar(const QByteArray &bytes, const QTimeZone &zone,
                                            const NewAppointmentDefaults &defaults)
{
    if (bytes.size() > PropertyLines::MaxBytes)
        return {};
    PropertyLines lines(bytes);
    lines.trimEmptyEnds();
    if (lines.count() == 0 || lines.trimmed(0) != "BEGIN:VCALENDAR"
        || lines.trimmed(lines.count() - 1) != "END:VCALENDAR")
        return {};

    static const QList<QByteArray> read = {"DTSTART", "DTEND", "DESCRIPTION", "SUMMARY", "PRIORITY", "VERSION"};
    QList<EventBuilder> events;
    EventBuilder calendar; // the calendar's own lines, for a file without event blocks
    bool inEvent = false;
    int depth = 0;      // blocks open inside the calendar (or inside the event)
    bool escapes = false;
    for (int i = 1; i + 1 < lines.count(); ++i) {
        const QByteArray &line = lines.lines().at(i);
        const QByteArray t = lines.trimmed(i);
        if (t.toUpper().startsWith("BEGIN:")) {
            if (!inEvent && depth == 0 && isEntryBlock(t, "BEGIN")) {
                inEvent = true;
                events.append(EventBuilder());
            } else {
                ++depth;
            }
            continue;
        }
        if (t.toUpper().startsWith("END:")) {
            if (depth > 0)
                --depth;
            else
                inEvent = false;
            continue;
        }
        if (depth > 0 || line.isEmpty() || line.at(0) == ' ' || line.at(0) == '\t')
            continue; // VTIMEZONE, VALARM and the like; folded lines of skipped properties
        const QByteArray name = PropertyLines::nameOf(line);
        if (!read.contains(name))
            continue;
        int last = i;
        const PropertyValue p = lines.read(i, &last, escapes);
        i = last;
        if (p.name == "VERSION") {
            escapes = p.items.value(0).trimmed().startsWith(u'2');
            continue;
        }
        (inEvent ? events.last() : calendar).apply(p, zone);
    }
    if (events.isEmpty())
        events.append(calendar);

    QList<AppointmentEditorState> result;
    for (const EventBuilder &e : std::as_const(events)) {
        if (!e.ok())
            return {};
        result.append(e.state(defaults));
    }
    return result;
}
