#pragma once

#include <QString>
#include <QStringList>

// The record kind a delimited text file is imported into, by the index of the wizard's
// destination list.
enum class ImportKind { Appointments = 0, AddressBook = 1, Passwords = 2, Notes = 3 };

// The pairing of source columns with the destination fields of one record kind (step 3 of the
// import wizard). Pair k is sourceFieldNames()[k] -> destinationFieldNames()[k]. The unpaired
// sources keep the order they were given in (a name given back goes to the end); the unpaired
// destinations stay sorted. Selections are indexes into the three lists, -1 for none.
class FieldMapping
{
public:
    enum class Check { Ready, DateTimesMissing, NothingPaired };

    // The destination fields of a kind, in the order they are offered.
    static QStringList destinationFields(ImportKind kind);

    // Empties everything, offers `sources` and the kind's destinations, and pairs every source
    // with the destination of exactly the same text (case and blanks count).
    void enter(ImportKind kind, const QStringList &sources);

    ImportKind kind() const { return m_kind; }
    const QStringList &unpairedSources() const { return m_sources; }
    const QStringList &unpairedDestinations() const { return m_destinations; }
    const QStringList &sourceFieldNames() const { return m_pairSources; }
    const QStringList &destinationFieldNames() const { return m_pairDestinations; }
    // "source -> destination", one line a pair.
    QStringList pairLines() const;

    void selectSource(int index);
    void selectDestination(int index);
    void selectPair(int index);
    int selectedSource() const { return m_selectedSource; }
    int selectedDestination() const { return m_selectedDestination; }
    int selectedPair() const { return m_selectedPair; }

    bool canAdd() const { return m_selectedSource >= 0 && m_selectedDestination >= 0; }
    bool canDelete() const { return m_selectedPair >= 0; }
    bool canClear() const { return !m_pairSources.isEmpty(); }

    // Pairs the selected source and destination; false when either is not selected.
    bool add();
    // Gives the selected pair's names back; false when no pair is selected.
    bool deleteSelected();
    // Gives every pair's names back, pair by pair in order.
    void clear();

    // Whether the import may start: appointments need BeginDate, BeginTime, EndDate and EndTime
    // paired; the other kinds at least one pair.
    Check check() const;

private:
    void pair(int source, int destination);
    void giveBack(int pair);
    void insertDestination(const QString &name);
    void clearSelection();

    ImportKind m_kind = ImportKind::Appointments;
    QStringList m_sources;
    QStringList m_destinations;
    QStringList m_pairSources;
    QStringList m_pairDestinations;
    int m_selectedSource = -1;
    int m_selectedDestination = -1;
    int m_selectedPair = -1;
};
