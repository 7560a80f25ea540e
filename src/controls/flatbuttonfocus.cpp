/*
 * Installs an event filter that switches a tool button's auto-raise with its focus; the filter is
 * the button's child, so it dies with it, and it lets the events through to the button.
 */
#include "controls/flatbuttonfocus.h"

#include <QEvent>
#include <QToolButton>

namespace {

class RaisedWhileFocused final : public QObject
{
public:
    explicit RaisedWhileFocused(QToolButton *button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            static_cast<QToolButton *>(watched)->setAutoRaise(event->type() == QEvent::FocusOut);
        return false;
    }
};

} // namespace

void showFocusWhenFlat(QToolButton *button) { new RaisedWhileFocused(button); }
