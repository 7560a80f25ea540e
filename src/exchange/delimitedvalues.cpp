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
        qsizetype first = start;
        while (first < m_pos - 1 && m_text.at(first) == u'0')
            ++first;
        const qsizetype meaningful = m_pos - first;
        if (digits)
            *digits = int(qMin<qsizetype>(count, 1000));
        if (significant)
            *significant = int(qMin<qsizetype>(meaningful, 1000));
        if (meaningful > 9)
            return -1; // too large for any part; the callers refuse it
        return QStringView(m_text).mid(first, meaningful).toInt();
    }
    // One of the markers at the position, the longest that fits; its index.
    std::optional<int> marker(const QList<QStringList> &markers)
    {
        skipBlanks();
        int best = -1;
        qsizetype bestLength = 0;
        for (int i = 0; i < markers.size(); ++i) {
            for (const QString &m : markers.at(i)) {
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
    for (const QString &line : splitCellLines(cell)) {
        out += line;
        out += QStringLiteral("\r\n");
    }
    return out;
}

std::optional<QDate> readLocaleDate(const QString &text, const QLocale &locale, QDate today)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QChar separator = separatorOf(format, QStringLiteral("dMy"), u'/');
    const qsizetype dayAt = format.indexOf(u'd');
    const qsizetype monthAt = format.indexOf(u'M');
    const qsizetype yearAt = format.indexOf(u'y');

    Scanner scan(text);
    int numbers[3] = {};
    int digits[3] = {};
    int count = 0;
    while (count < 3) {
        if (count > 0 && !scan.take(separator))
            break;
        int significant = 0;
        const std::optional<int> n = scan.number(&digits[count], &significant);
        if (!n) {
            // A separator may close the text after the last number.
            if (count >= 2 && scan.atEnd())
                break;
            return std::nullopt;
        }
        if (significant > 4)
            return std::nullopt;
        numbers[count++] = *n;
    }
    if (count == 3)
        scan.take(separator);
    if (count < 2 || !scan.atEnd())
        return std::nullopt;

    const bool dayFirst = dayAt >= 0 && (monthAt < 0 || dayAt < monthAt);
    int day = 0, month = 0, year = today.year();
    if (count == 2) {
        day = dayFirst ? numbers[0] : numbers[1];
        month = dayFirst ? numbers[1] : numbers[0];
    } else {
        // The order of the three fields in the short format.
        struct Field { qsizetype at; int *value; int which; };
        Field fields[3] = {{dayAt < 0 ? 0 : dayAt, &day, 0}, {monthAt < 0 ? 1 : monthAt, &month, 1},
                           {yearAt < 0 ? 2 : yearAt, &year, 2}};
        std::sort(std::begin(fields), std::end(fields), [](const Field &a, const Field &b) { return a.at < b.at; });
        int yearDigits = 4;
        for (int i = 0; i < 3; ++i) {
            *fields[i].value = numbers[i];
            if (fields[i].which == 2)
                yearDigits = digits[i];
        }
        if (yearDigits <= 2) {
            const int windowStart = today.year() - 50;
            year += (windowStart / 100) * 100;
            if (year < windowStart)
                year += 100;
        }
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        return std::nullopt;
    return date;
}

std::optional<QTime> readLocaleTime(const QString &text, const QLocale &locale)
{
    const QChar separator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QStringLiteral("hHmsaApPtz"), u':');
    const QString decimal = locale.decimalPoint();
    const QList<QStringList> markers = {{locale.amText(), QStringLiteral("AM")}, {locale.pmText(), QStringLiteral("PM")}};

    Scanner scan(text);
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
        hour = hour % 12 + (*marker == 1 ? 12 : 0);
    }
    if (hour < 0 || hour > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return QTime(hour, minutes, seconds, ms);
}
