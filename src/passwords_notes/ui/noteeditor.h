/*
 * Gives notes their own editor on top of the shared two-page one, adding only a title line to it.
 * The constructor is private, so an editor comes from one of the two static functions, and the
 * protected overrides are where the base classes save, translate, focus and recover that title.
 */
#pragma once

#include "passwords_notes/noterecordstore.h"
#include "passwords_notes/ui/twopagerecordeditor.h"

class QLabel;
class QLineEdit;

// The note editor: a title and the note's body on two pages. One per stored note; made and
// found by PasswordNoteOpener.
class NoteEditor : public TwoPageRecordEditor
{
    Q_OBJECT

public:
    static constexpr const char *AddModeText = "Notes - add new record";
    static constexpr const char *EditModeText = "Notes - edit record";

    static NoteEditor *createNew(const PasswordNoteServices &services, qint64 ownerId);
    static NoteEditor *createForRecord(const PasswordNoteServices &services, const NoteRecord &note);

    QLineEdit *titleEdit() const { return m_title; }
    QWidget *controlBeforeEditor() const override;

protected:
    bool storeRecord() override;
    void translateOwnTexts() override;
    QWidget *firstField() const override;
    // The title has to come first: TwoPageRecordEditor::unsavedEdit takes entry 0 as the recovered
    // edit's title.
    QStringList recoveryFields() const override;
    void restoreFields(const QStringList &fields) override;

private:
    explicit NoteEditor(const PasswordNoteServices &services);
    void fill(const NoteRecord &note);

    QLabel *m_titleLabel = nullptr;
    QLineEdit *m_title = nullptr;
};
