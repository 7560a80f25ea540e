#pragma once

#include "shell/options.h"

#include <QString>

#include <optional>

// The rules of the Options window that need no window.

// The pages behind the nodes of the Options tree.
enum class OptionsPage { General, Sound, Additional, Backup, Appointments, AddressBook, Reminders };
inline constexpr int OptionsPageCount = 7;

// Tree nodes by absolute index (0 to 8): the group "Options" shows General, the group
// "Preferences" shows Appointments. Any other index has no page.
std::optional<OptionsPage> pageOfOptionsNode(int nodeIndex);
// The tree node a page is reached by (the child node, never the group).
int optionsNodeOfPage(OptionsPage page);
// The help context of a page (F1).
int helpContextOfOptionsPage(OptionsPage page);

// A numeric field's text as a decimal integer: leading blanks and a sign are accepted; anything
// else (empty text, letters, trailing blanks, a number beyond 32 bits) does not parse.
std::optional<int> parseOptionsNumber(const QString &text);

// The name the automatic backup writes: the extension replaced by ".cab" unless it is exactly
// ".cab" (a name without one gets ".cab" appended).
QString withCabinetExtension(const QString &fileName);

// Widths of the appointment day list's optional columns; 0 hides a column.
struct DayListColumnWidths
{
    int begin = 0;
    int end = 0;
    int priority = 0;
    int completion = 0;
    bool operator==(const DayListColumnWidths &) const = default;
};

// What the Appointments page asks of the day list. `storedBegin`/`storedEnd`: the widths the
// user last gave the columns (Tasks\AppColWidth, AppColWidth2), used unscaled; the built-in
// widths are scaled by `dpi` / 96. The priority column keeps 20 pixels at every resolution.
DayListColumnWidths dayListColumnWidths(const AppointmentPreferences &view, std::optional<int> storedBegin,
                                        std::optional<int> storedEnd, int dpi);
