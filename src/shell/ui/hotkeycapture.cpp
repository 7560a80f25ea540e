/*
 * Filters the events of one line edit and rewrites its text from the keys pressed. The first
 * modifier saves the current text; a full key then replaces it, while a pass-through key or the
 * loss of focus brings it back. The filter returns false throughout, so events also reach the
 * field.
 */
#include "shell/ui/hotkeycapture.h"

#include "shell/hotkeytext.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
bool passesThrough(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter
           || key == Qt::Key_Escape;
}

bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}
} // namespace

HotKeyCapture::HotKeyCapture(QLineEdit *field) : QObject(field), m_field(field)
{
    // Keys go on to the field after the filter, and an editable one would insert their characters
    // too.
    m_field->setReadOnly(true);
    m_field->setMaxLength(30);
    m_field->installEventFilter(this);
}

bool HotKeyCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (passesThrough(key->key())) {
            giveBackHeldText();
            break;
        }
        if (isModifier(key->key())) {
            // Only the first modifier saves: with Ctrl then Alt, the second press would otherwise
            // save the text Ctrl had just set.
            if (!m_modifiersHeld)
                m_textBeforeModifiers = m_field->text();
            m_modifiersHeld = true;
        } else {
            m_modifiersHeld = false;
        }
        m_field->setText(hotKeyTextOnKeyPress(key->key(), key->modifiers()));
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat sends releases while the key is still down.
        if (key->isAutoRepeat() || passesThrough(key->key()))
            break;
        m_modifiersHeld = false;
        m_field->setText(hotKeyTextOnKeyRelease(m_field->text()));
        break;
    }
    case QEvent::FocusOut:
        // The release may go to another window: the field never keeps a bare "Ctrl+Alt+".
        if (m_modifiersHeld)
            giveBackHeldText();
        else
            m_field->setText(hotKeyTextOnKeyRelease(m_field->text()));
        break;
    default: break;
    }
    return false;
}

void HotKeyCapture::giveBackHeldText()
{
    if (m_modifiersHeld)
        m_field->setText(m_textBeforeModifiers);
    // After Shift+Tab the flag is already down when FocusOut comes, so the restored text isn't
    // restored twice.
    m_modifiersHeld = false;
}
