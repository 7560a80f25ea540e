#pragma once

#include <QApplication>
#include <QFocusEvent>

// True when a focus-out is the user moving on to another control: the only leaving that acts on
// what was typed (takes it, refuses it, warns about it). Another window or a popup taking the
// keyboard for a while is none, and neither is a focus that goes nowhere: the control, or the
// widget or window it stands in for, being destroyed, or switched off with nothing after it.
// What was typed then waits for whatever reads it next.
inline bool leavesForAnotherControl(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && QApplication::focusWidget() != nullptr;
}
