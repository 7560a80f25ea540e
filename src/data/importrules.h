#pragma once

// Rules every reader of folders and every importer applies, in one place.

#include "appointments/recurrence.h"
#include "data/dataset.h"
#include "data/moment.h"
#include "data/recordkind.h"

#include <QHash>
#include <QString>

#include <optional>

// The folder a stored `OwnerID` names: a positive whole number in digits (around spaces). NULL,
// empty, "0" and anything unreadable name none.
std::optional<qint64> folderIdOf(const QString &ownerId);
// A record at the top level: its `OwnerID` names no folder (NULL, empty, "0", or unreadable).
// Readers that build folders also place a record whose folder is missing at the top level.
bool isTopLevel(const QString &ownerId);

// What disarmImported changed in one row.
struct DisarmOutcome
{
    bool reminderGiven = false;     // a past reminder arrived given
    bool actionSwitchedOff = false; // an alarm action that starts files or programs, or shuts
                                    // down, restarts or logs off, arrived switched off
};

// The counts for an import's end message: the user turns such actions on in the editor.
struct DisarmTally
{
    int remindersGiven = 0;
    int actionsSwitchedOff = 0;
    void add(const DisarmOutcome &outcome)
    {
        remindersGiven += outcome.reminderGiven ? 1 : 0;
        actionsSwitchedOff += outcome.actionSwitchedOff ? 1 : 0;
    }
};

// The reminder an imported appointment whose reminder `remind` is armed arrives with: `remind`
// when not past; for a series still going on, the reminder of its next occurrence after `now`
// (at the same lead); none when it arrives given (a past one-time appointment, a series ended).
// An imported weekly meeting keeps reminding; an old one does not fire the moment it lands.
std::optional<Moment> importedReminder(const RecurrenceRow &row, Moment remind, Moment now, bool sundayFirst);

// Records from outside cannot act on their own. Applied by every importer to each `Tasks` or
// `AddressBook` row it appends, before its commit:
// - a reminder already past (`Remind` before `now`, `Remind_Check` "Y") arrives given:
//   `Remind_Check` "G", `Remind` NULL, `Remind_Again` "N" where the row sets it; a series with
//   an occurrence left keeps its reminder, moved on to that occurrence (importedReminder);
// - `Alarm_Action` "1" (open files, start programs) and "2".."4" (shut down, restart, log off)
//   arrive as "0"; `Alarm_Tasks` is kept, so turning the action on again in the editor restores it.
DisarmOutcome disarmImported(RowValues &row, Moment now, bool sundayFirst);

// Old record IDs of an imported source, by kind, to the IDs the import gave them here.
class LinkIdMap
{
public:
    void insert(RecordKind kind, qint64 oldId, qint64 newId) { m_ids.insert(key(kind, oldId), newId); }
    std::optional<qint64> find(RecordKind kind, qint64 oldId) const
    {
        const auto found = m_ids.constFind(key(kind, oldId));
        return found == m_ids.cend() ? std::nullopt : std::optional<qint64>(*found);
    }
    bool isEmpty() const { return m_ids.isEmpty(); }

private:
    static QString key(RecordKind kind, qint64 id) { return QString::number(int(kind)) + QLatin1Char(':') + QString::number(id); }
    QHash<QString, qint64> m_ids;
};

// The target a link of imported text takes here. An internal link ("AmbrDB-...") whose record the
// import brought along names the new ID; any other internal link comes back none: the caller
// turns it into plain text, so it never opens an unrelated local record. Other targets come back
// as they are (following them is the link-follow rule's decision).
std::optional<QString> remapImportedLinkTarget(const QString &target, const LinkIdMap &ids);
