#pragma once

#include <QList>

// A window whose texts follow the language table. `translateTexts()` sets every caption, hint,
// menu item and column title again through uiText(); it runs when the window is created or shown
// and, for the windows of `OpenTranslatableWindows`, after the user switches the language.
class Translatable
{
public:
    virtual ~Translatable() = default;
    virtual void translateTexts() = 0;
    // Runs right after translateTexts() on a language switch: work that must follow the new
    // texts (show the selected reminder's details again, rebuild Today's view, show the tip again,
    // set a sticker's heading).
    virtual void refreshAfterLanguageSwitch() {}
};

// The open windows a language switch re-translates, as the window registry lists them.
struct OpenTranslatableWindows
{
    QList<Translatable *> appointmentEditors; // in list order
    Translatable *appointmentReminder = nullptr;
    QList<Translatable *> noteEditors;
    Translatable *reportWindow = nullptr;
    QList<Translatable *> addressEditors;
    Translatable *addressReminder = nullptr;
    QList<Translatable *> passwordEditors;
    QList<Translatable *> stickers;
    Translatable *findWindow = nullptr;
    Translatable *todayWindow = nullptr;
    Translatable *tipWindow = nullptr;
};

// The switch's order: appointment editors, the appointment reminder, note editors, the report
// window, address-book editors, the birthday reminder, password editors, stickers, Find, Today
// and the tip of the day. Windows that are not open are left out.
QList<Translatable *> languageSwitchOrder(const OpenTranslatableWindows &windows);

// Calls translateTexts() and then refreshAfterLanguageSwitch() on each, in that order.
void retranslateOpenWindows(const OpenTranslatableWindows &windows);
