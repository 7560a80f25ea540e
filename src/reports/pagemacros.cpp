#include "reports/pagemacros.h"

#include "data/moment.h"

namespace {
void replaceEach(QString &text, QLatin1String macro, const QString &value, qsizetype limit)
{
    // Each replacement uses up one "&" of the text, so the "&"s bound the passes even when a
    // locale's text should hold a macro of its own.
    for (qsizetype at = text.indexOf(macro); at >= 0 && limit-- > 0; at = text.indexOf(macro))
        text.replace(at, macro.size(), value);
}
} // namespace

QString expandPageMacros(const QString &text, int page, int pageCount, const QDate &date, const QTime &time,
                         const QLocale &locale)
{
    QString out = text;
    const qsizetype limit = text.count(QLatin1Char('&'));
    replaceEach(out, QLatin1String("&p"), QString::number(page), limit);
    replaceEach(out, QLatin1String("&P"), pageCount < 0 ? QStringLiteral("?") : QString::number(pageCount), limit);
    if (out.contains(QLatin1String("&d")))
        replaceEach(out, QLatin1String("&d"), locale.toString(date, QLocale::ShortFormat), limit);
    if (out.contains(QLatin1String("&t")))
        replaceEach(out, QLatin1String("&t"), locale.toString(time, naiveTimeFormat(locale, QLocale::LongFormat)),
                    limit);
    return out;
}
