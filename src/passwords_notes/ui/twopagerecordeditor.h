#pragma once

#include "passwords_notes/treerecordsave.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "richtext/ui/richtextpages.h"
#include "shell/ui/recordeditorwindow.h"

#include <functional>

class Database;

// What the password and note editors are given by their openers.
struct PasswordNoteServices
{
    RecordEditorServices editor;
    // Whether the main window shows the page of the editor's records; the folder walk of a save
    // runs only then. None: never.
    std::function<bool(RecordKind)> pageShows;
};

// The password and note editors' common frame: the General and Description pages with their
// tab buttons, one rich-text document shown on both, the save's outcome messages and the
// announcement of a stored record.
class TwoPageRecordEditor : public RecordEditorWindow, public RichTextHost
{
    Q_OBJECT

public:
    RichTextEditor *richText() const { return m_richText; }
    TabButton *generalTab() const { return m_pages->generalTab(); }
    TabButton *descriptionTab() const { return m_pages->descriptionTab(); }
    QString linkHint() const { return m_linkHint; }
    void showPage(RichTextEditor::Page page) { m_pages->showPage(page); }
    void translateTexts() override;

    // The fields and the document while Apply is enabled.
    std::optional<RecoveredEdit> unsavedEdit() const override;
    // Puts kept changes (unsavedEdit's state) into the editor, which then counts as changed.
    // False when the state does not read; nothing changes then.
    bool applyRecovered(const QByteArray &state);

    QWidget *okButton() const override;
    QWidget *hostWindow() const override { return const_cast<TwoPageRecordEditor *>(this); }
    AppContext *appContext() const override { return services().context; }
    const HelpService *helpService() const override { return services().help; }

protected:
    // `compactToolbarOffset` moves the General page's toolbar buttons right (the note editor: 3).
    TwoPageRecordEditor(const PasswordNoteServices &services, const RecordEditorSetup &setup,
                        int compactToolbarOffset = 0);

    // The General page for the subclass to lay out; the rich text's compact pane goes into it.
    QWidget *generalPage() const { return m_pages->generalPage(); }
    // Loads the stored document without marking anything changed.
    void loadDocument(const QByteArray &bytes);
    // The document to store: the stored bytes as loaded until the text was edited.
    QByteArray documentToStore() const;
    // As documentToStore, or none (after a message) when the edited document cannot be stored.
    std::optional<QByteArray> checkedDocumentToStore();
    // The database a save writes to; none (after the message) when there is none.
    Database *databaseForSave();
    // Whether the folder walk runs for a save now.
    bool pageShows() const;
    // Takes a save's outcome: false (after the message) when nothing was stored; else the
    // record ID, the mode and the announcement follow.
    bool takeSaveResult(const TreeRecordSaveResult &result);
    // Says once, after the editor shows, that the loaded text was damaged.
    void warnIfDamaged();
    // A stored value was longer than its line field holds: the next save says it was cut.
    void setValueCut(bool cut) { m_valueCut = cut; }
    // Runs when the record was stored, before the change is announced.
    virtual void stored(const TreeRecordSaveResult &result) { Q_UNUSED(result) }
    // The line fields a kept change holds, in the subclass's order, and their return.
    virtual QStringList recoveryFields() const = 0;
    virtual void restoreFields(const QStringList &fields) = 0;
    // The subclass's own texts; translateTexts() calls it only while a language is loaded.
    virtual void translateOwnTexts() = 0;
    // The field the General page focuses.
    virtual QWidget *firstField() const = 0;
    // The Tab order: the General page's `fields` in reading order, then its text, the buttons,
    // the page tabs, the General page's toolbar and `pictures`, the Description page's toolbar and
    // its text.
    void setFieldChain(const QList<QPointer<QWidget>> &fields, const QList<QPointer<QWidget>> &pictures = {});

    void showing() override;
    bool ownsEnter(const QWidget *focus) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    PasswordNoteServices m_services;
    RichTextEditor *m_richText = nullptr;
    RichTextPages *m_pages = nullptr;
    QString m_linkHint;
    QByteArray m_loadedDocument;
    bool m_documentEdited = false;
    bool m_valueCut = false;
    bool m_documentDamaged = false;
};
