/*
 * Builds the note editor, a title line above the rich text pane, on the shared two-page editor.
 * The two factories construct it, fill it from a NoteRecord and show it. storeRecord() collects
 * the same title and document again, saves them through NoteRecordStore and passes the result to
 * the base class.
 */
#include "passwords_notes/ui/noteeditor.h"

#include "controls/blueframe.h"
#include "controls/linefield.h"
#include "controls/plainlabel.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int HelpContext = 17;

RecordEditorSetup noteSetup()
{
    return {RecordKind::Note,
            QStringLiteral("Notes"),
            HelpContext,
            QSize(528, 377),
            QString::fromLatin1(NoteEditor::AddModeText),
            QString::fromLatin1(NoteEditor::EditModeText)};
}

} // namespace

NoteEditor::NoteEditor(const PasswordNoteServices &services)
    : TwoPageRecordEditor(services, noteSetup(), 3)
{
    // No length limit of its own.
    m_title = new QLineEdit;
    m_title->setFrame(false);
    // This is QLineEdit's default limit. fill() passes the same number to fillLineField(), so
    // change both together.
    m_title->setMaxLength(32767);
    // Unlike textEdited, textChanged is also emitted when setText() alters the text, so
    // restoreFields() reaches markChanged() as well.
    connect(m_title, &QLineEdit::textChanged, this, [this] { markChanged(); });
    m_titleLabel = plainLabel(new QLabel(QStringLiteral("Title:")));
    auto *frame = new BlueFrame(m_title);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Installing the layout on the page gives the label and the frame, created without a parent,
    // their owner.
    auto *grid = new QGridLayout(generalPage());
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->addWidget(m_titleLabel, 0, 0);
    grid->addWidget(frame, 0, 1);
    // The text pane spans both columns and its row takes the spare height, so the title keeps its
    // fixed height.
    grid->addWidget(richText()->generalPane(), 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    // Tab from the title goes on to the text, not to OK, where a typed space would save.
    setFieldChain({m_title});
}

NoteEditor *NoteEditor::createNew(const PasswordNoteServices &services, qint64 ownerId)
{
    auto *editor = new NoteEditor(services);
    NoteRecord note;
    note.ownerId = ownerId;
    editor->fill(note);
    editor->showEditor();
    return editor;
}

NoteEditor *NoteEditor::createForRecord(const PasswordNoteServices &services, const NoteRecord &note)
{
    auto *editor = new NoteEditor(services);
    editor->setModeText(QString::fromLatin1(EditModeText));
    editor->fill(note);
    editor->showEditor();
    editor->warnIfDamaged();
    return editor;
}

void NoteEditor::fill(const NoteRecord &note)
{
    // Lasts to the end of the function, so it covers both the title, whose change signal calls
    // markChanged(), and the loading of the document.
    FillScope filling(this);
    setRecordId(note.id);
    setOwnerId(note.ownerId);
    setValueCut(fillLineField(m_title, note.title, 32767));
    loadDocument(note.body);
}

QStringList NoteEditor::recoveryFields() const
{
    // The order is shared with restoreFields(), which takes the title from index 0; a new field
    // needs the same position in both.
    return {m_title->text()};
}

void NoteEditor::restoreFields(const QStringList &fields)
{
    // value(0) gives an empty title for an empty list, where at(0) would be out of range.
    m_title->setText(fields.value(0));
}

QWidget *NoteEditor::controlBeforeEditor() const
{
    return m_title;
}

QWidget *NoteEditor::firstField() const
{
    return m_title;
}

bool NoteEditor::storeRecord()
{
    AppContext *context = services().context;
    // Both the document and the database must be available before a record is built; if either is
    // not, false is returned and nothing has been written.
    const std::optional<QByteArray> body = checkedDocumentToStore();
    if (!body)
        return false;
    Database *db = databaseForSave();
    if (!db)
        return false;
    NoteRecord note;
    // An ID of 0 makes the store append. The stored row may get a new ID even for an existing
    // note, so the save result goes back to the base class.
    note.id = recordId();
    note.ownerId = ownerId();
    note.title = m_title->text();
    note.body = *body;
    return takeSaveResult(NoteRecordStore::save(*db, note, context->clock().now(), pageShows()));
}

void NoteEditor::translateOwnTexts()
{
    // The English of both keys is the mode's own caption.
    setWindowTitle(isEditMode() ? uiText("NOTES - edit record", "Notes - edit record")
                                : uiText("NOTES - add new record", "Notes - add new record"));
    m_titleLabel->setText(uiText("Record Title", "Title:"));
}
