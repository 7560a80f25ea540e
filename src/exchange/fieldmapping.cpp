/*
 * Keeps the pairing of source columns with the destination fields of an import. pair() moves a
 * name from each free list to the end of the matching pair list, and giveBack() moves both back,
 * so a paired name is no longer on offer. Entry k of one pair list belongs to entry k of the
 * other, so both must change together. enter() sets the kind and fills the lists before the other
 * calls have anything to work on.
 */
#include "exchange/fieldmapping.h"

#include <algorithm>

namespace {

// Names equal but for case are ordered by character code, "Title" before "title", so their order
// does not depend on which was inserted first.
bool sortsBefore(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

// The order here does not reach the free list, which insertDestination() sorts. check() looks for
// four of the appointment names by their text, so a renamed one must change there too.
QStringList FieldMapping::destinationFields(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Appointments:
        return {QStringLiteral("Task"),    QStringLiteral("Description"), QStringLiteral("%Complete"),
                QStringLiteral("BeginDate"), QStringLiteral("BeginTime"), QStringLiteral("EndDate"),
                QStringLiteral("EndTime")};
    case ImportKind::AddressBook:
        return {QStringLiteral("Title"), QStringLiteral("Birthday"), QStringLiteral("Email"),
                QStringLiteral("Internet"), QStringLiteral("Description")};
    case ImportKind::Passwords:
        return {QStringLiteral("Title"),     QStringLiteral("Location"), QStringLiteral("UserName"),
                QStringLiteral("AccountID"), QStringLiteral("Password"), QStringLiteral("Description")};
    case ImportKind::Notes:
        return {QStringLiteral("Title"), QStringLiteral("DateCreate"), QStringLiteral("TimeCreate"),
                QStringLiteral("Text"), QStringLiteral("Color")};
    }
    return {};
}

void FieldMapping::enter(ImportKind kind, const QStringList &sources)
{
    m_kind = kind;
    m_pairSources.clear();
    m_pairDestinations.clear();
    m_sources = sources;
    m_destinations.clear();
    for (const QString &name : destinationFields(kind))
        insertDestination(name);
    clearSelection();
    // Pairs names that match exactly, case included. Of two sources with the same name only the
    // first is paired, as its destination has then left the free list.
    for (int s = 0; s < m_sources.size();) {
        const int d = int(m_destinations.indexOf(m_sources.at(s)));
        if (d >= 0)
            pair(s, d); // the next source moves into place s
        else
            ++s;
    }
}

QStringList FieldMapping::pairLines() const
{
    QStringList lines;
    for (int k = 0; k < m_pairSources.size(); ++k)
        lines.append(m_pairSources.at(k) + QStringLiteral(" -> ") + m_pairDestinations.at(k));
    return lines;
}

void FieldMapping::selectSource(int index)
{
    m_selectedSource = index >= 0 && index < m_sources.size() ? index : -1;
}

void FieldMapping::selectDestination(int index)
{
    m_selectedDestination = index >= 0 && index < m_destinations.size() ? index : -1;
}

void FieldMapping::selectPair(int index)
{
    m_selectedPair = index >= 0 && index < m_pairSources.size() ? index : -1;
}

bool FieldMapping::add()
{
    if (!canAdd())
        return false;
    pair(m_selectedSource, m_selectedDestination);
    // The selected positions no longer fit once names have left the lists.
    clearSelection();
    return true;
}

bool FieldMapping::deleteSelected()
{
    if (!canDelete())
        return false;
    giveBack(m_selectedPair);
    clearSelection();
    return true;
}

void FieldMapping::clear()
{
    // Taking the first pair each time gives the sources back in the order they were paired.
    while (!m_pairSources.isEmpty())
        giveBack(0);
    clearSelection();
}

// Appointments need all four date and time fields, whatever else is paired; the other kinds need
// one pair of any field.
FieldMapping::Check FieldMapping::check() const
{
    if (m_kind == ImportKind::Appointments) {
        for (const char *needed : {"BeginDate", "BeginTime", "EndDate", "EndTime"})
            if (!m_pairDestinations.contains(QLatin1String(needed)))
                return Check::DateTimesMissing;
        return Check::Ready;
    }
    return m_pairDestinations.isEmpty() ? Check::NothingPaired : Check::Ready;
}

// Both positions must be valid: takeAt() does not accept one outside the list.
void FieldMapping::pair(int source, int destination)
{
    m_pairSources.append(m_sources.takeAt(source));
    m_pairDestinations.append(m_destinations.takeAt(destination));
}

void FieldMapping::giveBack(int pair)
{
    // The source goes to the end, not to its old place; the destination returns to its sorted
    // place.
    m_sources.append(m_pairSources.takeAt(pair));
    insertDestination(m_pairDestinations.takeAt(pair));
}

void FieldMapping::insertDestination(const QString &name)
{
    // The binary search needs a list already sorted by sortsBefore(), so destinations must be
    // added only through here.
    const auto at = std::upper_bound(m_destinations.begin(), m_destinations.end(), name, sortsBefore);
    m_destinations.insert(at, name);
}

void FieldMapping::clearSelection()
{
    m_selectedSource = m_selectedDestination = m_selectedPair = -1;
}
