/*
 * Finds, creates and fills contact editors while keeping one editor per stored record. Lookups by
 * id go through editorOf, which searches the context's open address windows, so no list of editors
 * is held here that could go stale. When none is open, openById reads the record and passes it to
 * AddressEditor::create; new and card records go straight to create.
 */
#include "addressbook/ui/addresseditoropener.h"

#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/ui/messagebox.h"

AddressEditor *AddressEditorOpener::editorOf(qint64 id) const
{
    AppContext *context = m_services.base.context;
    // Ids of 0 or less stand for a record not stored, so they match no window.
    if (!context || id <= 0)
        return nullptr;
    for (RecordWindow *w : context->windows().openAddressEditors())
        if (w->recordId() == id)
            return qobject_cast<AddressEditor *>(w->windowObject());
    return nullptr;
}

void AddressEditorOpener::openNew(qint64 ownerId)
{
    createNew(ownerId);
}

AddressEditor *AddressEditorOpener::createNew(qint64 ownerId)
{
    AppContext *context = m_services.base.context;
    ContactRecord record = ContactRecord::newRecord(context ? context->options() : nullptr,
                                                    context ? context->clock().today().date() : QDate());
    if (ownerId > 0)
        record.ownerId = QString::number(ownerId);
    return AddressEditor::create(m_services, record);
}

bool AddressEditorOpener::openRecovered(const RecoveredEdit &edit)
{
    if (edit.kind != RecordKind::Address)
        return false;
    // openById reports only success, so editorOf fetches the editor it has just raised or created.
    AddressEditor *editor = edit.recordId > 0 && openById(edit.recordId) ? editorOf(edit.recordId) : nullptr;
    // A record deleted meanwhile comes back as a new one under its folder.
    if (!editor)
        editor = createNew(edit.ownerId);
    return editor && editor->applyRecovered(edit.state);
}

bool AddressEditorOpener::openById(qint64 id)
{
    if (AddressEditor *open = editorOf(id)) {
        open->restoreAndRaise();
        return true;
    }
    AppContext *context = m_services.base.context;
    Database *db = context ? context->database() : nullptr;
    if (!db)
        return false;
    // Without Options the read gets an empty sound file and sound off.
    const Options *options = context->options();
    const QString soundFile = options ? options->address.soundFile : QString();
    const bool soundOn = options && options->address.playSound;
    ReadResult<std::optional<ContactRecord>> read =
        ContactStore::read(*db, id, context->clock().today().date(), soundFile, soundOn);
    if (read.failed()) {
        showMessage(m_services.base.mainWindow, MessageKind::Error, read.error());
        return false;
    }
    // A read that succeeds without a value means the record is gone; unlike a failed read, it
    // shows no message.
    if (!read->has_value())
        return false;
    AddressEditor::create(m_services, **read);
    return true;
}

AddressEditor *AddressEditorOpener::openFilled(const ContactRecord &record)
{
    ContactRecord unsaved = record;
    // The copy drops its id so that it cannot pass for a stored record; the caller's record keeps
    // its own.
    unsaved.id.reset();
    return AddressEditor::create(m_services, unsaved, true);
}

void AddressEditorOpener::applySnooze(qint64 id)
{
    if (AddressEditor *open = editorOf(id))
        open->reminderSnoozed();
}
