/*
 * Turns key presses into the stored hot key text and that text into a key combination. A press
 * gives a full text or the bare prefix, and the release clears a prefix left without a key.
 */
#include "shell/hotkeytext.h"

namespace {
const QString CtrlAlt = QStringLiteral("Ctrl+Alt+");

bool isDigitOrCapital(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); }
} // namespace

QString hotKeyTextOnKeyPress(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return QString();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    // Must come before the digit test: a keypad 5 arrives as Key_5 and differs only by this
    // modifier.
    if (modifiers.testFlag(Qt::KeypadModifier))
        return CtrlAlt;
    // Qt's codes for these keys equal their character codes, so Key_K converts directly to K.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return CtrlAlt + QChar(key);
    return CtrlAlt;
}

QString hotKeyTextOnKeyRelease(const QString &text) { return text == CtrlAlt ? QString() : text; }

std::optional<QKeyCombination> hotKeyFromText(const QString &text)
{
    if (text.size() >= 2 && text.size() <= 3 && text.startsWith(u'F')) {
        bool ok = false;
        const int n = text.mid(1).toInt(&ok);
        // "F12" gives 12 and so Key_F1 + 11; "F01" is refused for its leading zero.
        if (ok && n >= 1 && n <= 12 && !text.mid(1).startsWith(u'0'))
            return QKeyCombination(Qt::NoModifier, Qt::Key(Qt::Key_F1 + n - 1));
        return std::nullopt;
    }
    // Only a digit or capital letter: any other character would name an unrelated key.
    if (text.size() == CtrlAlt.size() + 1 && text.startsWith(CtrlAlt) && isDigitOrCapital(text.back()))
        return QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key(text.back().unicode()));
    return std::nullopt;
}
