/*
 * Keeps a bounded list free of duplicates by comparing texts in the locale's lower case.
 */
#include "shell/recentlist.h"

#include <QLocale>

bool RecentList::contains(const QString &text) const
{
    const QLocale locale;
    const QString folded = locale.toLower(text);
    for (const QString &item : m_items)
        if (locale.toLower(item) == folded)
            return true;
    return false;
}

bool RecentList::add(const QString &text)
{
    if (text.isEmpty() || contains(text))
        return false;
    m_items.prepend(text);
    // The oldest texts sit at the end and go first.
    while (m_items.size() > m_capacity)
        m_items.removeLast();
    return true;
}
