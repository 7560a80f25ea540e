/*
 * Holds what the two-page editors share: the rich text document, its recovery, the outcome of a
 * save and the Tab chain. Derived editors supply their fields through virtual functions. The bytes
 * last loaded or saved are kept beside the editor, and m_documentEdited decides which of the two
 * is stored, so an untouched document is never rewritten. A derived storeRecord asks
 * databaseForSave first, then checkedDocumentToStore, and hands the result to takeSaveResult.
 */
#include "passwords_notes/ui/twopagerecordeditor.h"

#include "controls/dialogbutton.h"
#include "controls/tabbutton.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QVBoxLayout>

TwoPageRecordEditor::TwoPageRecordEditor(const PasswordNoteServices &services, const RecordEditorSetup &setup,
                                         int compactToolbarOffset)
    : RecordEditorWindow(services.editor, setup)
    , m_services(services)
    , m_linkHint(QStringLiteral("CTRL + Click to follow link"))
{
    AppContext *context = services.editor.context;
    m_richText = new RichTextEditor(RichTextEditor::Layout::TwoPage, this, context ? context->options() : nullptr,
                                    this, compactToolbarOffset);
    connect(m_richText, &RichTextEditor::changed, this, [this] {
        m_documentEdited = true;
        markChanged();
    });

    m_pages = new RichTextPages(m_richText);
    // Returning to the General page puts the cursor in the first field, if the derived editor
    // names one.
    connect(m_pages, &RichTextPages::pageShown, this, [this](RichTextEditor::Page page) {
        if (page == RichTextEditor::Page::General && firstField())
            firstField()->setFocus();
    });
    auto *box = new QVBoxLayout(contentArea());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_pages);
}

QWidget *TwoPageRecordEditor::okButton() const
{
    return ok();
}

// Keeps the original bytes even when they cannot be read. A damaged document is only noted here;
// warnIfDamaged reports it, so that the caller can show the window first.
void TwoPageRecordEditor::loadDocument(const QByteArray &bytes)
{
    m_loadedDocument = bytes;
    m_documentEdited = false;
    m_documentDamaged = !m_richText->load(bytes);
}

void TwoPageRecordEditor::warnIfDamaged()
{
    if (m_documentDamaged)
        showMessage(this, MessageKind::Warning, storedTextDamagedMessage());
}

QByteArray TwoPageRecordEditor::documentToStore() const
{
    // A document read from a damaged or foreign value goes back byte for byte until edited.
    return m_documentEdited ? m_richText->store() : m_loadedDocument;
}

// The form used for saving: an edited document may be refused, which gives no value, while an
// unedited one always yields its loaded bytes.
std::optional<QByteArray> TwoPageRecordEditor::checkedDocumentToStore()
{
    return m_documentEdited ? m_richText->storeChecked() : std::optional<QByteArray>(m_loadedDocument);
}

namespace {
constexpr quint32 RecoveryStateVersion = 1;
}

// Packs the unsaved state as version, fields, edited flag and, only if that flag is set, the
// document. applyRecovered reads the same order, so a change here needs the same change there and
// a new RecoveryStateVersion.
std::optional<RecoveredEdit> TwoPageRecordEditor::unsavedEdit() const
{
    if (!isDirty())
        return std::nullopt;
    RecoveredEdit edit;
    edit.kind = recordKind();
    edit.recordId = recordId();
    edit.ownerId = ownerId();
    const QStringList fields = recoveryFields();
    edit.title = fields.value(0);
    QDataStream out(&edit.state, QIODevice::WriteOnly);
    // Pinned on both sides so that the encoding stays the same when the program runs with a newer
    // Qt.
    out.setVersion(QDataStream::Qt_6_4);
    out << RecoveryStateVersion << fields << m_documentEdited;
    if (m_documentEdited)
        out << m_richText->store();
    return edit;
}

bool TwoPageRecordEditor::applyRecovered(const QByteArray &state)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    QStringList fields;
    bool documentEdited = false;
    QByteArray document;
    in >> version >> fields >> documentEdited;
    if (documentEdited)
        in >> document;
    // Tested before any field is touched: cut-off data or another version leaves the editor as it
    // was.
    if (in.status() != QDataStream::Ok || version != RecoveryStateVersion)
        return false;
    {
        FillScope filling(this);
        restoreFields(fields);
        if (documentEdited) {
            m_richText->load(document);
            // Set by hand so that the next save takes the recovered text and not m_loadedDocument.
            m_documentEdited = true;
        }
    }
    // Comes after the scope has ended, so the recovered content counts as an unsaved change and
    // not as filling.
    markChanged();
    return true;
}

bool TwoPageRecordEditor::pageShows() const
{
    return m_services.pageShows && m_services.pageShows(recordKind());
}

// Tells the user when there is no database, so callers just return false. A non-null result also
// proves that the context exists.
Database *TwoPageRecordEditor::databaseForSave()
{
    Database *db = services().context ? services().context->database() : nullptr;
    if (!db)
        showMessage(this, MessageKind::Error,
                    uiText("Database write error message", "The change could not be saved to the database."));
    return db;
}

// Brings the editor in line with what was stored. On failure it returns before changing anything,
// so the edits stay unsaved and can be tried again.
bool TwoPageRecordEditor::takeSaveResult(const TreeRecordSaveResult &result)
{
    if (!result.stored()) {
        const QString text = databaseWriteFailedMessage(result.error, changesKeptInEditorText());
        showMessage(this, MessageKind::Error, text);
        return false;
    }
    if (result.outcome == TreeRecordSaveResult::SavedAsNew)
        showMessage(this, MessageKind::Information,
                    uiText("Record saved as new message",
                           "The record was deleted meanwhile and has been saved as a new record."));
    if (m_valueCut) {
        // Cleared so that the notice appears with the first successful save only.
        m_valueCut = false;
        showMessage(this, MessageKind::Information, storedValueCutMessage());
    }
    // Must come before the flag is reset: documentToStore reads the flag, and would otherwise
    // return the old bytes.
    m_loadedDocument = documentToStore();
    m_documentEdited = false;
    // The id can differ from the one before. If record 12 was deleted and saved anew as 15, later
    // saves and the recordChanged event must use 15.
    setRecordId(result.id);
    setOwnerId(result.ownerId);
    stored(result);
    if (AppContext *context = services().context)
        emit context->events().recordChanged(recordKind(), result.id);
    return true;
}

void TwoPageRecordEditor::translateTexts()
{
    // Without a loaded language the labels keep the English set when they were built; only the
    // hint and the caption are set here.
    if (!languageLoaded()) {
        m_linkHint = QStringLiteral("CTRL + Click to follow link");
        setWindowTitle(modeText());
        return;
    }
    translateOwnTexts();
    m_pages->translateTexts();
    m_richText->translateTexts();
    translateButtons();
    m_linkHint = uiText("Hyperlink Hint", "CTRL + Click to follow link");
}

void TwoPageRecordEditor::showing()
{
    translateTexts();
    m_richText->showStarted();
    // Last, because showing the page moves the focus to the first field.
    m_pages->showPage(RichTextEditor::Page::General);
}

bool TwoPageRecordEditor::ownsEnter(const QWidget *focus) const
{
    return m_richText->ownsEnter(focus) || m_richText->richTextFocused();
}

void TwoPageRecordEditor::keyPressEvent(QKeyEvent *event)
{
    // The Find picture's hint names F3.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        m_richText->commands()->run(EditorCommand::Find);
        return;
    }
    RecordEditorWindow::keyPressEvent(event);
}

void TwoPageRecordEditor::setFieldChain(const QList<QPointer<QWidget>> &fields,
                                        const QList<QPointer<QWidget>> &pictures)
{
    // The resulting order is fields, General text, OK, Cancel, Apply, the two tabs, compact
    // toolbar, pictures, full toolbar and Description text. Either toolbar may be absent and is
    // then skipped.
    QList<QPointer<QWidget>> chain = fields;
    chain << m_richText->view(RichTextEditor::Page::General) << ok() << cancel() << apply() << m_pages->generalTab()
          << m_pages->descriptionTab();
    // The pictures come after the buttons: Tab from a field still goes to the next field, so
    // that keys typed field after field never land on a picture.
    if (RichTextToolbar *toolbar = m_richText->compactToolbar())
        for (QWidget *stop : toolbar->tabStops())
            chain << stop;
    chain << pictures;
    if (RichTextToolbar *toolbar = m_richText->fullToolbar())
        for (QWidget *stop : toolbar->tabStops())
            chain << stop;
    chain << m_richText->view(RichTextEditor::Page::Description);
    setTabChain(chain);
}
