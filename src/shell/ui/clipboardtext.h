#pragma once

#include <QString>

// Puts plain text on the clipboard. A secret (a password) carries the hint that asks clipboard
// managers to keep no copy of it in their history.
void copyPlainText(const QString &text, bool secret = false);
