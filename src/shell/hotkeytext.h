#pragma once

#include <QKeyCombination>
#include <QString>

#include <optional>

// The global hot key as the settings store it (value `Hotkey`): "" for none, "F1" to "F12" for a
// function key alone, or "Ctrl+Alt+" and one digit or capital letter.

// The text the capture field shows while a key is pressed in it. Backspace and Delete clear it;
// any other key than F1..F12, a digit or a letter leaves the bare "Ctrl+Alt+", which the release
// clears. Held modifiers are not examined: a plain K gives "Ctrl+Alt+K". Keypad keys count as
// other keys.
QString hotKeyTextOnKeyPress(int key, Qt::KeyboardModifiers modifiers);

// The text after a key is released in the capture field.
QString hotKeyTextOnKeyRelease(const QString &text);

// The key a stored text registers, or nothing ("", "Ctrl+Alt+", "F13", anything malformed).
std::optional<QKeyCombination> hotKeyFromText(const QString &text);
