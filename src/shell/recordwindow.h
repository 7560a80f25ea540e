#pragma once

#include "data/recordkind.h"
#include "shell/translatable.h"

#include <QtGlobal>

class QObject;

// The one interface every record editor (appointment, address-book record, password, note)
// implements. Reminder windows, record commands, Exit, the maintenance refusal and the language
// switch talk to an editor only through it.
class RecordWindow : public Translatable
{
public:
    virtual RecordKind recordKind() const = 0;
    // The ID of the record shown; 0 while a new record has not been saved.
    virtual qint64 recordId() const = 0;
    // Closes the window through its own close path, which asks about unsaved changes; false when
    // the user cancelled and the window stays open. The window may be deleted when this returns.
    virtual bool closeRecord() = 0;
    // Shows the window in its normal state and brings it forward.
    virtual void restoreAndRaise() = 0;
    // The record's reminder was snoozed, or the record marked completed, elsewhere.
    virtual void reminderSnoozed() {}
    virtual void markedCompleted() {}
    // The window object itself: the registry watches it, callers guard against its deletion.
    virtual QObject *windowObject() = 0;
};

// A record shown as a sticker on the desktop.
class StickerWindow : public Translatable
{
public:
    virtual RecordKind recordKind() const = 0;
    virtual qint64 recordId() const = 0;
    // Brings the sticker forward without changing its state (a minimized sticker stays so).
    virtual void raiseSticker() = 0;
    virtual QObject *windowObject() = 0;
};
