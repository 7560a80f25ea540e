/*
 * Turns the text typed into a date or time field into a date, a time or a refusal. readTypedText
 * scans the display format for its sections, cuts the text into runs of digits and runs of
 * letters, and hands both to readDate or readTime. These match numbers to sections by position, so
 * the separators typed carry no meaning, and they return at the first rule broken. What they
 * accept is put into the shown value and checked against the field's range. Nothing is kept
 * between calls; even today's year comes in with the field.
 */
#include "controls/core/typedreading.h"

#include <QList>
#include <QStringList>

namespace {

enum class TypedSection { Day, Month, Year, Hour, Minute, Second, AmPm, Other };

struct FormatSections
{
    QList<TypedSection> date; // in the order shown
    bool monthNames = false;
    bool seconds = false;
    bool twelveHour = false;
    bool hasTime = false;
};

FormatSections sectionsOfFormat(const QString &format)
{
    FormatSections f;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // Quoted text is skipped, so the "de" in "d 'de' MMMM" adds no second day. A quote left
        // open ends the scan.
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == c)
            ++end;
        const qsizetype run = end - i;
        switch (c.unicode()) {
        case u'd':
            // Three or more d's show a weekday name, which no number fills: "ddd d.M.yyyy" gives
            // Day, Month, Year.
            if (run <= 2)
                f.date.append(TypedSection::Day);
            break;
        case u'M':
            f.date.append(TypedSection::Month);
            f.monthNames = f.monthNames || run >= 3;
            break;
        case u'y': f.date.append(TypedSection::Year); break;
        case u'h':
        case u'H': f.hasTime = true; break;
        case u's': f.seconds = true; break;
        case u'A':
        case u'a': f.twelveHour = true; break;
        default: break;
        }
        i = end;
    }
    return f;
}

struct TypedToken
{
    QString text;
    bool digits = false;
};

// Each run is as long as it can be and ends where digits meet letters: "25dec2027" gives 25, dec
// and 2027. Everything else only separates, so "25.12." and "25 12" give the same two tokens.
QList<TypedToken> tokensOf(const QString &text)
{
    QList<TypedToken> tokens;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (!c.isLetterOrNumber()) {
            ++i;
            continue;
        }
        const bool digit = c.isDigit();
        qsizetype end = i;
        while (end < text.size() && text.at(end).isLetterOrNumber() && text.at(end).isDigit() == digit)
            ++end;
        tokens.append({text.mid(i, end - i), digit});
        i = end;
    }
    return tokens;
}

// Letters without the dots some locales write in them ("a.m."), lower case.
QString plainLetters(const QString &text)
{
    QString plain = text.toLower();
    plain.remove(u'.');
    plain.remove(u' ');
    return plain;
}

// The month a name (or the start of one, three letters at least) names; 0 when none.
int monthOfName(const QLocale &locale, const QString &typed)
{
    const qsizetype typedLength = typed.size();
    const QString word = plainLetters(typed);
    // The locale's own names are tried before the English ones of the C locale. A whole name
    // matches at any length, a start only from three letters: in English "mar" gives 3, "ma" gives
    // 0.
    for (const QLocale &names : {locale, QLocale::c()}) {
        for (int m = 1; m <= 12; ++m) {
            for (const QString &name : {names.monthName(m, QLocale::LongFormat), names.monthName(m, QLocale::ShortFormat),
                                        names.standaloneMonthName(m, QLocale::LongFormat),
                                        names.standaloneMonthName(m, QLocale::ShortFormat)}) {
                const QString plain = plainLetters(name);
                if (word == plain || (typedLength >= 3 && plain.startsWith(word)))
                    return m;
            }
        }
    }
    return 0;
}

bool namesWeekday(const QLocale &locale, const QString &typed)
{
    const QString word = plainLetters(typed);
    for (int d = 1; d <= 7; ++d) {
        for (const QString &name : {locale.dayName(d, QLocale::LongFormat), locale.dayName(d, QLocale::ShortFormat)}) {
            // Every name starts with an empty word, so the length check must stay; it also keeps a
            // single letter from passing as a weekday.
            if (word.size() >= 2 && plainLetters(name).startsWith(word))
                return true;
        }
    }
    return false;
}

// 0 for AM, 1 for PM, -1 for neither; a start both texts share counts as neither.
int halfOfDay(const QLocale &locale, const QString &typed)
{
    const QString word = plainLetters(typed);
    if (word.isEmpty())
        return -1;
    const QString am = plainLetters(locale.amText());
    const QString pm = plainLetters(locale.pmText());
    // The English texts count beside the locale's own. Where both are "am" and "pm", "p" sets only
    // the second flag and gives 1, while "m" sets neither and gives -1.
    const bool a = am.startsWith(word) || QStringLiteral("am").startsWith(word);
    const bool p = pm.startsWith(word) || QStringLiteral("pm").startsWith(word);
    if (a == p)
        return -1;
    return a ? 0 : 1;
}

TypedReading refusal(TypedRefusal why)
{
    TypedReading r;
    r.refusal = why;
    return r;
}

TypedReading dateExample(const TypedReadingField &field)
{
    TypedReading r = refusal(TypedRefusal::DateShape);
    // 25 cannot be a month, so the example shows the order of the sections.
    r.like = field.locale.toString(QDate(2027, 12, 25), field.format);
    return r;
}

TypedReading timeExample(const TypedReadingField &field)
{
    TypedReading r = refusal(TypedRefusal::TimeShape);
    r.like = field.locale.toString(QTime(18, 30), field.format);
    return r;
}

TypedReading readDate(const TypedReadingField &field, const FormatSections &f, const QList<TypedToken> &tokens)
{
    QStringList numbers;
    int namedMonth = 0;
    for (const TypedToken &t : tokens) {
        if (t.digits) {
            numbers.append(t.text);
        } else if (const int m = monthOfName(field.locale, t.text); m > 0 && namedMonth == 0) {
            namedMonth = m;
        } else if (!namesWeekday(field.locale, t.text)) {
            // A second month name ends here too, unless it also reads as a weekday. Weekday names
            // are passed over without being compared with the date.
            return dateExample(field);
        }
    }
    // The sections the numbers fill, in the field's order: without the year when there is one
    // number fewer than sections, without the month when it was named.
    QList<TypedSection> order = f.date;
    if (namedMonth > 0)
        order.removeAll(TypedSection::Month);
    QStringList parts = numbers;
    if (numbers.size() == 1 && numbers.first().size() >= 4) {
        // Digits without separators: two a section, and four for a year of eight digits.
        const QString run = numbers.first();
        // In a day-month-year field "2512" fills two sections, "251227" three and "25122027" three
        // with a four-digit year. Other lengths give 0 and are refused, as there is no telling
        // where to cut them.
        const int sections = run.size() == 4 ? 2 : (run.size() == 6 || run.size() == 8 ? 3 : 0);
        if (sections == 0 || sections > order.size())
            return dateExample(field);
        parts.clear();
        qsizetype at = 0;
        QList<TypedSection> used = order;
        if (sections < order.size())
            used.removeAll(TypedSection::Year);
        for (TypedSection s : used) {
            const qsizetype width = s == TypedSection::Year && run.size() == 8 ? 4 : 2;
            parts.append(run.mid(at, width));
            at += width;
        }
        // Eight digits need a year section to use them up; three sections of two would leave a
        // rest, which must not be dropped silently.
        if (at != run.size())
            return dateExample(field);
    }
    // "25.12" gives two numbers for three sections, and "25 dec" one for the two left after the
    // month: both drop the year, and the shown one stays.
    if (parts.size() == order.size() - 1)
        order.removeAll(TypedSection::Year);
    if (parts.isEmpty() || parts.size() != order.size())
        return dateExample(field);

    int day = 0;
    int month = namedMonth;
    int year = field.shown.date().year();
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString &part = parts.at(i);
        switch (order.at(i)) {
        case TypedSection::Day:
            // "2027-12-25" in a day-first field stops here: numbers are never reordered to make
            // them fit. The length limit also keeps toInt from overflowing.
            if (part.size() > 2)
                return dateExample(field);
            day = part.toInt();
            break;
        case TypedSection::Month:
            if (part.size() > 2)
                return dateExample(field);
            month = part.toInt();
            break;
        case TypedSection::Year:
            if (part.size() != 2 && part.size() != 4)
                return refusal(TypedRefusal::YearDigits);
            year = part.size() == 2 ? wholeTypedYear(part.toInt(), field.currentYear) : part.toInt();
            break;
        default: break;
        }
    }
    if (month < 1 || month > 12)
        return refusal(TypedRefusal::MonthRange);
    // The month must be checked before this, because an invalid QDate reports 0 days. The year
    // matters as well: 29 February passes in 2028 and is refused in 2027, with 28 as the days.
    const int days = QDate(year, month, 1).daysInMonth();
    if (day < 1)
        return refusal(TypedRefusal::DayZero);
    if (day > days) {
        TypedReading r = refusal(TypedRefusal::DaysInMonth);
        r.month = month;
        r.year = year;
        r.days = days;
        return r;
    }
    TypedReading r;
    r.date = QDate(year, month, day);
    return r;
}

TypedReading readTime(const TypedReadingField &field, const FormatSections &f, const QList<TypedToken> &tokens)
{
    QStringList numbers;
    QString letters; // "p.m." comes as two runs
    for (const TypedToken &t : tokens) {
        if (t.digits)
            numbers.append(t.text);
        else
            letters += t.text;
    }
    // All letters are judged as one word, so one stray word refuses the whole text.
    const int half = letters.isEmpty() ? -1 : halfOfDay(field.locale, letters);
    if (!letters.isEmpty() && half < 0)
        return timeExample(field);
    const int sections = f.seconds ? 3 : 2;
    QStringList parts = numbers;
    if (numbers.size() == 1 && numbers.first().size() > 2) {
        // Digits without separators: the last two are the minutes (and the seconds before them).
        const QString run = numbers.first();
        if (run.size() > 2 * sections)
            return timeExample(field);
        parts.clear();
        qsizetype end = run.size();
        // Pairs are cut from the end, which leaves a short first piece to the hour: "930" gives 9
        // and 30, and with seconds "93015" gives 9, 30 and 15.
        while (end > 2) {
            parts.prepend(run.mid(end - 2, 2));
            end -= 2;
        }
        parts.prepend(run.left(end));
    }
    // "pm" alone has no hour and is refused; an hour alone passes, and the missing parts become 0
    // below.
    if (parts.isEmpty() || parts.size() > sections)
        return timeExample(field);
    for (const QString &part : parts) {
        if (part.size() > 2)
            return timeExample(field);
    }
    int hour = parts.at(0).toInt();
    const int minute = parts.size() > 1 ? parts.at(1).toInt() : 0;
    const int second = parts.size() > 2 ? parts.at(2).toInt() : 0;
    if (half >= 0) {
        if (hour < 1 || hour > 12)
            return refusal(TypedRefusal::HourRange12);
        // The remainder turns 12 into 0 before the half is added: 12 AM is 0, 12 PM is 12 and 6 PM
        // is 18.
        hour = hour % 12 + 12 * half;
    } else if (hour > 23) {
        // Hours 13 to 23 and 0 are taken as typed even where the field shows a 12-hour clock; 24
        // is refused.
        return refusal(TypedRefusal::HourRange);
    } else if (f.twelveHour && hour >= 1 && hour <= 12) {
        // An hour of the 12-hour clock without AM or PM stays in the half of the day shown.
        hour = hour % 12 + (field.shown.time().hour() >= 12 ? 12 : 0);
    }
    if (minute > 59)
        return refusal(TypedRefusal::MinuteRange);
    if (second > 59)
        return refusal(TypedRefusal::SecondRange);
    TypedReading r;
    r.time = QTime(hour, minute, second);
    return r;
}

} // namespace

int wholeTypedYear(int twoDigits, int currentYear)
{
    // The guess starts in the current century and moves by at most one. In 2026, 45 stays 2045 but
    // 46 becomes 1946; in 2085, 3 is first 2003, more than 80 years back, and becomes 2103.
    // Expects 0 to 99.
    int year = currentYear - currentYear % 100 + twoDigits;
    if (year >= currentYear + 20)
        year -= 100;
    else if (year < currentYear - 80)
        year += 100;
    return year;
}

TypedReading readTypedText(const TypedReadingField &field, const QString &text)
{
    const FormatSections f = sectionsOfFormat(field.format);
    const QList<TypedToken> tokens = tokensOf(text);
    TypedReading r;
    // Date sections decide: with them the text is read as a date, and the time of day stays the
    // shown one.
    if (!f.date.isEmpty())
        r = readDate(field, f, tokens);
    else if (f.hasTime)
        r = readTime(field, f, tokens);
    else
        return dateExample(field);
    if (!r.ok())
        return r;
    // The whole moment is compared, so the shown time of day counts on the first and last day of
    // the range. An invalid bound sets no limit.
    const QDateTime value = r.applied(field.shown);
    if ((field.minimum.isValid() && value < field.minimum) || (field.maximum.isValid() && value > field.maximum)) {
        TypedReading out = refusal(TypedRefusal::OutOfRange);
        out.from = field.locale.toString(field.minimum, field.format);
        out.to = field.locale.toString(field.maximum, field.format);
        return out;
    }
    return r;
}
