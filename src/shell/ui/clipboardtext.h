#pragma once

#include <QString>

class SettingsStore;

// Puts plain text on the clipboard. A secret (a password) carries the hint that asks clipboard
// managers to keep no copy of it in their history, and with `clearAfterSeconds` above 0 it is
// taken off the clipboard after that time if it is still there.
void copyPlainText(const QString &text, bool secret = false, int clearAfterSeconds = 0);

// How long a copied password stays on the clipboard: the setting "Passwords/ClipboardSeconds",
// 30 seconds unless set; 0 keeps it there.
int secretClipboardSeconds(const SettingsStore &settings);
