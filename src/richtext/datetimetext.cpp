/*
 * Writes a date, a time or both in a locale's own formats, with the time zone letters first cut
 * from the long time format.
 */
#include "richtext/datetimetext.h"

namespace RichText {

namespace {

// The locale's long time format without its time-zone part: the text has no zone to name.
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        // Quoted text in a format is literal, so a "t" inside it stays; outside, "HH:mm:ss t"
        // loses its "t", and simplified() then drops the space left behind.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.simplified();
}

} // namespace

QString dateTimeText(const QDate &date, const QTime &time, DateTimeText kind, const QLocale &locale)
{
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    const QString timeText = locale.toString(time, longTimeFormat(locale));
    switch (kind) {
    case DateTimeText::Date: return dateText;
    case DateTimeText::Time: return timeText;
    case DateTimeText::DateAndTime: break;
    }
    // Reached only for both together: the time alone is still written at midnight.
    if (time == QTime(0, 0))
        return dateText;
    return dateText + QLatin1Char(' ') + timeText;
}

} // namespace RichText
