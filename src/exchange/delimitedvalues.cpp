/*
 * Turns the text of preview cells into lines, CR LF text, dates and times. The date and time
 * readers run a Scanner over the text from left to right: each step takes one part and moves the
 * position on, and a text is accepted when nothing is left over at its end. What depends on the
 * locale comes from a LocaleDateTimeFormat. The overloads taking a QLocale build one for each
 * call, so code reading many cells does better to build it once and pass it in.
 */
#include "exchange/delimitedvalues.h"

#include "exchange/delimitedtable.h"

#include <algorithm>

namespace {

// Walks a text with the blanks between its parts skipped.
class Scanner
{
public:
    explicit Scanner(const QString &text) : m_text(text) {}

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    // Takes `c` if it is the next character after blanks. On a mismatch no more than the blanks
    // are passed, so the caller can try another part at the same place. `c` must not be a blank,
    // since skipBlanks() would already have passed it.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // A decimal number; `digits` gets how many were written and `significant` how many follow
    // the leading zeros.
    std::optional<int> number(int *digits = nullptr, int *significant = nullptr)
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos) >= u'0' && m_text.at(m_pos) <= u'9')
            ++m_pos;
        const qsizetype count = m_pos - start;
        if (count == 0)
            return std::nullopt;
        // Stops before the last digit, so "000" keeps one digit and reads as 0, while "0007" gives
        // 4 digits, 1 significant and the value 7.
        qsizetype first = start;
        while (first < m_pos - 1 && m_text.at(first) == u'0')
            ++first;
        const qsizetype meaningful = m_pos - first;
        if (digits)
            *digits = int(qMin<qsizetype>(count, 1000));
        if (significant)
            *significant = int(qMin<qsizetype>(meaningful, 1000));
        // Nine digits fit an int whatever they are (at most 999999999); ten may not.
        if (meaningful > 9)
            return -1; // too large for any part; the callers refuse it
        return QStringView(m_text).mid(first, meaningful).toInt();
    }
    // One of the markers at the position, the longest that fits; its index.
    std::optional<int> marker(const QStringList *const (&markers)[2])
    {
        skipBlanks();
        if (m_pos >= m_text.size() || m_text.at(m_pos).isDigit())
            return std::nullopt;
        int best = -1;
        qsizetype bestLength = 0;
        for (int i = 0; i < 2; ++i) {
            for (const QString &m : *markers[i]) {
                // An empty marker would match anywhere. The longest match wins so that no rest of
                // it stays behind to fail the end check; on equal length the earlier one stays,
                // the morning list before the afternoon list.
                if (m.isEmpty() || m.size() <= bestLength)
                    continue;
                if (QStringView(m_text).mid(m_pos, m.size()).compare(m, Qt::CaseInsensitive) == 0) {
                    best = i;
                    bestLength = m.size();
                }
            }
        }
        if (best < 0)
            return std::nullopt;
        m_pos += bestLength;
        return best;
    }

private:
    // A reference, not a copy: the text must outlive the scanner.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// The first character of a format that is no field letter and no quote: the separator.
QChar separatorOf(const QString &format, const QString &fieldLetters, QChar fallback)
{
    bool seenField = false;
    for (QChar c : format) {
        if (fieldLetters.contains(c)) {
            seenField = true;
            continue;
        }
        // Characters before the first field letter do not count; "dd.MM.yy" gives the dot.
        if (seenField && !c.isSpace() && c != u'\'')
            return c;
    }
    return fallback;
}

} // namespace

QStringList splitCellLines(const QString &cell)
{
    if (cell.isEmpty())
        return {};
    // A break at the end leaves an empty last part, which is dropped once: "a", break, "b", break
    // gives two lines, and a cell of one break alone gives one empty line.
    QStringList lines = cell.split(cellLineBreak());
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString cellAsText(const QString &cell)
{
    if (!cell.contains(cellLineBreak()))
        return cell;
    QString text = cell;
    return text.replace(cellLineBreak(), QStringLiteral("\r\n"));
}

QString cellAsLines(const QString &cell)
{
    QString out;
    // Unlike in cellAsText(), the last line gets its CR LF too, whether or not the cell ended in a
    // break.
    for (const QString &line : splitCellLines(cell)) {
        out += line;
        out += QStringLiteral("\r\n");
    }
    return out;
}

LocaleDateTimeFormat::LocaleDateTimeFormat(const QLocale &locale)
{
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    dateSeparator = separatorOf(date, QStringLiteral("dMy"), u'/');
    // The positions of the fields in the format put the field numbers in order: "M/d/yy" has day
    // at 2, month at 0 and year at 4, so the order is 1, 0, 2 and the month comes first. If one of
    // the letters is missing, the defaults of the struct stay.
    const qsizetype at[3] = {date.indexOf(u'd'), date.indexOf(u'M'), date.indexOf(u'y')};
    if (at[0] >= 0 && at[1] >= 0 && at[2] >= 0) {
        fieldOrder[0] = 0, fieldOrder[1] = 1, fieldOrder[2] = 2;
        std::sort(std::begin(fieldOrder), std::end(fieldOrder), [&](int a, int b) { return at[a] < at[b]; });
        dayFirst = at[0] < at[1];
    }
    timeSeparator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHmsaApPtz"), u':');
    decimalPoint = locale.decimalPoint();
    amMarkers = {locale.amText(), QStringLiteral("AM")};
    pmMarkers = {locale.pmText(), QStringLiteral("PM")};
}

std::optional<QDate> readLocaleDate(const QString &text, const QLocale &locale, QDate today)
{
    return readLocaleDate(text, LocaleDateTimeFormat(locale), today);
}

std::optional<QTime> readLocaleTime(const QString &text, const QLocale &locale)
{
    return readLocaleTime(text, LocaleDateTimeFormat(locale));
}

std::optional<QDate> readLocaleDate(const QString &text, const LocaleDateTimeFormat &format, QDate today)
{
    const QChar separator = format.dateSeparator;
    Scanner scan(text);
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    while (count < 3) {
        // The first number needs no separator before it. A missing one later ends the loop, and
        // the count and end checks below decide.
        if (count > 0 && !scan.take(separator))
            break;
        int significant = 0;
        const std::optional<int> n = scan.number(&digits[count], &significant);
        // "5/6/" ends here with two numbers; "5/" is refused.
        if (!n) {
            // A separator may close the text after the last number.
            if (count >= 2 && scan.atEnd())
                break;
            return std::nullopt;
        }
        // Leading zeros are not counted. This also keeps the scanner's -1 for overlong numbers out
        // of `numbers`.
        if (significant > 4)
            return std::nullopt;
        numbers[count++] = *n;
    }
    if (count == 3)
        scan.take(separator);
    if (count < 2 || !scan.atEnd())
        return std::nullopt;

    int day = 0, month = 0, year = today.year();
    if (count == 2) {
        day = format.dayFirst ? numbers[0] : numbers[1];
        month = format.dayFirst ? numbers[1] : numbers[0];
    } else {
        int yearDigits = 4;
        for (int i = 0; i < 3; ++i) {
            switch (format.fieldOrder[i]) {
            case 0: day = numbers[i]; break;
            case 1: month = numbers[i]; break;
            default: year = numbers[i], yearDigits = digits[i]; break;
            }
        }
        // Digits as written decide, so "0024" is the year 24, but "24" goes into the window. With
        // today in 2025 the window starts at 1975: "80" becomes 1980, while "30" first becomes
        // 1930, lies before the start and moves to 2030.
        if (yearDigits <= 2) {
            const int windowStart = today.year() - 50;
            year += (windowStart / 100) * 100;
            if (year < windowStart)
                year += 100;
        }
    }
    // QDate finds days that do not exist, such as 30 February. For 29 February typed without a
    // year, the year of `today` decides.
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return date;
}

std::optional<QTime> readLocaleTime(const QString &text, const LocaleDateTimeFormat &format)
{
    const QChar separator = format.timeSeparator;
    const QString &decimal = format.decimalPoint;
    const QStringList *const markers[2] = {&format.amMarkers, &format.pmMarkers};
    Scanner scan(text);
    // A marker is looked for here and, if none was found, again after the numbers. With one at
    // both ends the second stays unread and the end check refuses the text.
    std::optional<int> marker = scan.marker(markers);
    const std::optional<int> hours = scan.number();
    if (!hours)
        return std::nullopt;
    int minutes = 0, seconds = 0, ms = 0;
    const bool hasMinutes = scan.take(separator);
    if (hasMinutes) {
        const std::optional<int> m = scan.number();
        if (!m)
            return std::nullopt;
        minutes = *m;
        if (scan.take(separator)) {
            const std::optional<int> s = scan.number();
            if (!s)
                return std::nullopt;
            seconds = *s;
            if (decimal.size() == 1 && scan.take(decimal.at(0))) {
                int written = 0;
                const std::optional<int> fraction = scan.number(&written);
                if (!fraction || written > 3 || *fraction < 0)
                    return std::nullopt;
                // The written digits set the scale, zeros included: ".5" is 500 ms, ".05" is 50
                // and ".005" is 5.
                ms = *fraction * (written == 1 ? 100 : written == 2 ? 10 : 1);
            }
        }
    }
    if (!marker)
        marker = scan.marker(markers);
    // Hours alone read only with a marker ("12 AM").
    if (!hasMinutes && !marker)
        return std::nullopt;
    if (!scan.atEnd())
        return std::nullopt;
    int hour = *hours;
    if (marker) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 counts as 0 before the afternoon's 12 hours are added: 12 AM is 0, 12 PM is 12, 5 PM
        // is 17.
        hour = hour % 12 + (*marker == 1 ? 12 : 0);
    }
    // Also refuses the -1 that the scanner returns for overlong numbers.
    if (hour < 0 || hour > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return QTime(hour, minutes, seconds, ms);
}
