/*
 * Sorts positions instead of the titles themselves. Each non-empty title gets its collation key
 * once, before the sort, and the comparison goes by key, then code points, then ID, so titles that
 * collate alike still have a fixed order.
 */
#include "data/titleorder.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <optional>
#include <vector>

namespace TitleOrder {

QCollator collator(const QLocale &locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "Item 10" comes before "Item 2", because '1' sorts before '2'.
    collator.setNumericMode(false);
    return collator;
}

QList<qsizetype> ascending(const QStringList &titles, const QList<qint64> &ids, const QLocale &locale)
{
    const QCollator titleCollator = collator(locale);
    std::vector<std::optional<QCollatorSortKey>> keys;
    keys.reserve(titles.size());
    for (const QString &title : titles)
        keys.push_back(title.isEmpty() ? std::nullopt : std::optional(titleCollator.sortKey(title)));
    QList<qsizetype> order(titles.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const auto &ka = keys[size_t(a)];
        const auto &kb = keys[size_t(b)];
        // Only one of the two has a key: the one without is empty and goes last.
        if (ka.has_value() != kb.has_value())
            return ka.has_value();
        if (ka) {
            if (const int c = ka->compare(*kb); c != 0)
                return c < 0;
        }
        if (const int c = titles.at(a).compare(titles.at(b)); c != 0)
            return c < 0;
        return ids.at(a) < ids.at(b);
    });
    return order;
}

} // namespace TitleOrder
