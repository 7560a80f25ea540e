#pragma once

#include "passwords_notes/ui/twopagerecordeditor.h"
#include "shell/recordhooks.h"

class NoteEditor;
class PasswordEditor;

// The one opener of password editors and of note editors (one object per kind): one editor per
// stored record, an open one restored and raised instead of a second. Record commands, links,
// Find and the lists reach it through RecordHooks.
class PasswordNoteOpener : public RecordEditorOpener
{
public:
    PasswordNoteOpener(RecordKind kind, PasswordNoteServices services);

    void openNew(qint64 ownerId) override;
    void openRecord(qint64 id) override;
    bool openRecovered(const RecoveredEdit &edit) override;

    // The open editor of a stored record; none when no editor shows it.
    TwoPageRecordEditor *editorOf(qint64 id) const;
    // The editor made by the last openNew or openRecord (tests).
    TwoPageRecordEditor *lastOpened() const { return m_last; }

private:
    RecordKind m_kind;
    PasswordNoteServices m_services;
    QPointer<TwoPageRecordEditor> m_last;
};
