/*
 * Flattens the open windows into one ordered list and retranslates them from it. The list is
 * complete before the first window changes its texts.
 */
#include "shell/translatable.h"

QList<Translatable *> languageSwitchOrder(const OpenTranslatableWindows &w)
{
    QList<Translatable *> order;
    const auto add = [&order](Translatable *t) {
        // A null pointer stands for a window that is not open, so the loop in
        // `retranslateOpenWindows()` can call each entry unchecked.
        if (t)
            order.append(t);
    };
    const auto addAll = [&add](const QList<Translatable *> &list) {
        for (Translatable *t : list)
            add(t);
    };
    addAll(w.appointmentEditors);
    add(w.appointmentReminder);
    addAll(w.noteEditors);
    add(w.reportWindow);
    addAll(w.addressEditors);
    add(w.addressReminder);
    addAll(w.passwordEditors);
    addAll(w.stickers);
    add(w.findWindow);
    add(w.todayWindow);
    add(w.tipWindow);
    return order;
}

void retranslateOpenWindows(const OpenTranslatableWindows &windows)
{
    // Each window finishes both steps before the next one starts. The pointers are plain, so no
    // listed window may be destroyed during the loop.
    for (Translatable *t : languageSwitchOrder(windows)) {
        t->translateTexts();
        t->refreshAfterLanguageSwitch();
    }
}
