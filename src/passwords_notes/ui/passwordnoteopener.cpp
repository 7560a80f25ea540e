/*
 * Opens editors for one record kind and keeps to one window per stored record by asking the window
 * registry before loading anything. The editor made or raised is left in m_last, a guarded pointer
 * that becomes null once the window is destroyed. Recovery uses the same two ways of opening and
 * then applies the kept state.
 */
#include "passwords_notes/ui/passwordnoteopener.h"

#include "passwords_notes/ui/noteeditor.h"
#include "passwords_notes/ui/passwordeditor.h"
#include "shell/appcontext.h"
#include "shell/ui/messagebox.h"

PasswordNoteOpener::PasswordNoteOpener(RecordKind kind, PasswordNoteServices services)
    : m_kind(kind), m_services(std::move(services))
{
}

TwoPageRecordEditor *PasswordNoteOpener::editorOf(qint64 id) const
{
    AppContext *context = m_services.editor.context;
    // Ids of zero or less stand for records not stored yet, so they match no editor.
    if (!context || id <= 0)
        return nullptr;
    for (RecordWindow *editor : context->windows().editors(WindowRegistry::listOf(m_kind)))
        if (editor->recordId() == id)
            return qobject_cast<TwoPageRecordEditor *>(editor->windowObject());
    return nullptr;
}

void PasswordNoteOpener::openNew(qint64 ownerId)
{
    if (m_kind == RecordKind::Password)
        m_last = PasswordEditor::createNew(m_services, ownerId);
    else
        m_last = NoteEditor::createNew(m_services, ownerId);
}

// A failed read is reported, but a record that no longer exists opens nothing and says nothing.
void PasswordNoteOpener::openRecord(qint64 id)
{
    if (TwoPageRecordEditor *open = editorOf(id)) {
        open->restoreAndRaise();
        m_last = open;
        return;
    }
    AppContext *context = m_services.editor.context;
    Database *db = context ? context->database() : nullptr;
    if (!db)
        return;
    auto readFailed = [this](const QString &error) {
        showMessage(m_services.editor.mainWindow, MessageKind::Error, error);
    };
    if (m_kind == RecordKind::Password) {
        ReadResult<std::optional<LoadedPassword>> loaded = PasswordRecordStore::load(*db, context->passwords(), id);
        if (loaded.failed())
            return readFailed(loaded.error());
        if (loaded->has_value())
            m_last = PasswordEditor::createForRecord(m_services, **loaded);
    } else {
        ReadResult<std::optional<NoteRecord>> loaded = NoteRecordStore::load(*db, id);
        if (loaded.failed())
            return readFailed(loaded.error());
        if (loaded->has_value())
            m_last = NoteEditor::createForRecord(m_services, **loaded);
    }
}

bool PasswordNoteOpener::openRecovered(const RecoveredEdit &edit)
{
    if (edit.kind != m_kind)
        return false;
    TwoPageRecordEditor *editor = nullptr;
    if (edit.recordId > 0) {
        openRecord(edit.recordId);
        // Looked up by id instead of taken from m_last, which still points to an earlier editor
        // when openRecord found no record.
        editor = editorOf(edit.recordId);
    }
    // A record deleted meanwhile comes back as a new one under its folder.
    if (!editor) {
        openNew(edit.ownerId);
        editor = m_last;
    }
    return editor && editor->applyRecovered(edit.state);
}
