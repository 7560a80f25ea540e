#pragma once

// Records from outside cannot act on their own: the rule every importer applies to the rows it
// appends.

#include "data/dataset.h"
#include "data/moment.h"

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

// Applied by every importer to each `Tasks` or `AddressBook` row it appends, before its commit:
// - a reminder already past (`Remind` before `now`, `Remind_Check` "Y") arrives given:
//   `Remind_Check` "G", `Remind` NULL, `Remind_Again` "N" where the row sets it; a series with
//   an occurrence left keeps its reminder, moved on to that occurrence
//   (RecurrenceRules::importedReminder over the row's pattern as the program reads it back);
// - `Alarm_Action` "1" (open files, start programs) and "2".."4" (shut down, restart, log off)
//   arrive as "0"; `Alarm_Tasks` is kept, so turning the action on again in the editor restores it.
DisarmOutcome disarmImported(RowValues &row, Moment now, bool sundayFirst);
