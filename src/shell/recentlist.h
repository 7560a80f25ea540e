#pragma once

#include <QStringList>

// The texts a box offers again (searches, dialled numbers): newest first, at most `capacity`.
// A text already listed under any letter case keeps its place and spelling, so the list does
// not reorder itself while the user repeats a search.
class RecentList
{
public:
    explicit RecentList(int capacity = 10) : m_capacity(capacity) {}

    // Returns false when the text was empty or already listed (nothing changed).
    bool add(const QString &text);
    bool contains(const QString &text) const;
    const QStringList &items() const { return m_items; }
    QString newest() const { return m_items.isEmpty() ? QString() : m_items.first(); }
    int capacity() const { return m_capacity; }
    void clear() { m_items.clear(); }

private:
    int m_capacity;
    QStringList m_items;
};
