#pragma once

#include <QString>

class SettingsStore;

// The rules of the tip of the day: which tip shows, stepping through the seven tips, the help
// topic of each, and what is remembered in Main\TipNumber and Main\ShowTips.
namespace TipOfTheDay {

constexpr int TipCount = 7;

struct State
{
    int tipIndex = 1;      // the tip shown, 1 to 7
    bool showTips = true;  // "Show tips at startup"
};

// The tip after the one stored in TipNumber (7 wraps to 1). A missing, unreadable or damaged
// TipNumber (outside 0..7) gives tip 1; a missing ShowTips gives true.
State read(const SettingsStore &settings);
// Stores TipNumber = the tip shown and ShowTips; false when the settings could not be written.
bool write(SettingsStore &settings, const State &state);

// Steps with wrap-around.
int next(int tipIndex);
int previous(int tipIndex);

// The text of a tip (translated when the language has it) and its help context number.
QString text(int tipIndex);
int helpContext(int tipIndex);

} // namespace TipOfTheDay

namespace TipOfTheDay {
// Grey level of column `x` of the separator line under the heading, `width` columns wide:
// lightest at the left end, darkest just right of the middle, light again at the right end.
int separatorGrey(int x, int width);
} // namespace TipOfTheDay
