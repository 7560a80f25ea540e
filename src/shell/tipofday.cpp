/*
 * Decides which tip of the day is shown and supplies its text, its help context and the two
 * remembered settings. `write()` stores the tip on show, and the next `read()` moves one past it,
 * so the step to a new tip happens on reading and needs a `write()` in between. `next()` and
 * `previous()` step with wrap-around and touch no settings. Out-of-range indexes fall back to a
 * valid tip instead of failing. `separatorGrey()` stands apart and only computes a gradient.
 */
#include "shell/tipofday.h"

#include "shell/settingsstore.h"
#include "shell/texts.h"

namespace TipOfTheDay {

namespace {
const QString kTipNumber = QStringLiteral("Main/TipNumber");
const QString kShowTips = QStringLiteral("Main/ShowTips");

int clampIndex(int tipIndex) { return tipIndex >= 1 && tipIndex <= TipCount ? tipIndex : 1; }
} // namespace

State read(const SettingsStore &settings)
{
    State state;
    // The default of -1 fails the range check below, so a missing number keeps tip 1. A stored 6
    // gives tip 7; a stored 7 fails the check and also gives tip 1, which is the wrap.
    const int stored = settings.readInt(kTipNumber, -1);
    // Only a number the window itself could have written leads on; anything else starts over.
    if (stored >= 0 && stored < TipCount)
        state.tipIndex = stored + 1;
    state.showTips = settings.readBool(kShowTips, true);
    return state;
}

bool write(SettingsStore &settings, const State &state)
{
    // An index outside 1 to 7 is stored as 1, so `read()` would then show tip 2.
    settings.writeInt(kTipNumber, clampIndex(state.tipIndex));
    settings.writeBool(kShowTips, state.showTips);
    return settings.commit();
}

// next(7) and next(0) both give 1.
int next(int tipIndex) { return tipIndex >= TipCount || tipIndex < 1 ? 1 : tipIndex + 1; }

// previous(1) and previous(9) both give 7.
int previous(int tipIndex) { return tipIndex <= 1 || tipIndex > TipCount ? TipCount : tipIndex - 1; }

QString text(int tipIndex)
{
    // The keys passed to `uiText()` do not follow the index: tip 3 looks up "Tip 7". Renumbering
    // them to match would look up other texts.
    switch (clampIndex(tipIndex)) {
    case 1:
        return uiText("Tip 1", "You can preview your tasks, events, notes and information about contacts in the "
                               "Address Book with one mouse click on the appropriate icon (arrows) near the record "
                               "title.");
    case 2:
        return uiText("Tip 2", "You can place any entry as an electronic sticker on your monitor screen. Click the "
                               "\"Show as sticker\" button in the upper right corner of the \"Record preview\" window.");
    case 3:
        return uiText("Tip 7", "Using the Auto Backup feature, you can create backup copies of Ambrell database "
                               "automatically. See \"Auto Backup\" item in Ambrell \"Options\" window.");
    case 4:
        return uiText("Tip 9", "All the note description fields and texts support rich text formatting (RTF), "
                               "images, tables and hyperlink insertion. You can add a link to any URL, external file "
                               "or any other entry in Ambrell database.");
    case 5:
        return uiText("Tip 10", "If you drag any Appointment record to the program's calendar, its due date will "
                                "change. Also you can create a new meeting easily by dragging any contact to the "
                                "appropriate day in the calendar.");
    case 6:
        return uiText("Tip 11", "Using advanced alarm settings, you can choose any additional actions to be taken at "
                                "the notification alarm: application running or file opening, System shut down, "
                                "System restart or User log off.");
    // Only tip 7 gets here, since `clampIndex()` lets nothing outside 1 to 7 through.
    default:
        return uiText("Tip 12", "If you are interested in Ambrell updates, you can subscribe to a special newsletter "
                                "using \"Help/Information about updates\" main menu item.");
    }
}

int helpContext(int tipIndex)
{
    // Entry n - 1 belongs to tip n, so tip 3 has 13. Reordering the tips in `text()` means
    // reordering this table too.
    static constexpr int contexts[TipCount] = {26, 26, 13, 19, 45, 40, 44};
    return contexts[clampIndex(tipIndex) - 1];
}

} // namespace TipOfTheDay

namespace TipOfTheDay {
int separatorGrey(int x, int width)
{
    if (width <= 0)
        return 245;
    // The integer division rounds down. With a width of 101, x = 0 gives 245, x = 50 gives 245 -
    // 32 = 213, x = 51 gives 180 + 32 = 212 and x = 100 gives 244.
    return x <= width / 2 ? 245 - (65 * x) / width : 180 + (65 * x) / width;
}
} // namespace TipOfTheDay
