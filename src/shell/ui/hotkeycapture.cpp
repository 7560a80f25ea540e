#include "shell/ui/hotkeycapture.h"

#include "shell/hotkeytext.h"

#include <QKeyEvent>
#include <QLineEdit>

HotKeyCapture::HotKeyCapture(QLineEdit *field) : QObject(field), m_field(field)
{
    m_field->setReadOnly(true);
    m_field->setMaxLength(30);
    m_field->installEventFilter(this);
}

bool HotKeyCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        m_field->setText(hotKeyTextOnKeyPress(key->key(), key->modifiers()));
    } else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        m_field->setText(hotKeyTextOnKeyRelease(m_field->text()));
    }
    return false;
}
