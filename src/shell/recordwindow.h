#pragma once

#include "data/recordkind.h"
#include "shell/translatable.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

class QObject;

// The unsaved changes of one editor, kept when the program is ended without asking (a bare
// SIGTERM or SIGHUP) and offered again at the next start. `state` is the editor's own form.
struct RecoveredEdit
{
    RecordKind kind = RecordKind::Note;
    qint64 recordId = 0; // 0: a new record
    qint64 ownerId = 0;  // the folder a new record goes under
    QString title;       // what the offer names
    QByteArray state;
};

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
    // Changes with every edit, so a keeper of unsaved changes knows when to take them again.
    virtual quint64 editStamp() const { return 0; }
    // The unsaved changes in a form the kind's opener can show again; none when there are none
    // or the kind keeps none.
    virtual std::optional<RecoveredEdit> unsavedEdit() const { return std::nullopt; }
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
