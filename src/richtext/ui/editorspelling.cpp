/*
 * Ties an editor to the spelling service: it marks misspelt words during editing, offers a popup
 * of suggestions on a marked word, and runs the spelling and thesaurus dialogs. The constructor
 * registers the command handlers and listens for edits and page changes. An edit or the menu
 * switch leads to startMarking(), which creates the highlighter on first use; a page change, a
 * loading document or the switch leads to stopMarking(). Whether marking is wanted, whether it is
 * running and whether a start is queued are separate states. Calls that start, stop or renew marks
 * run inside a QuietScope of the editor.
 */
#include "richtext/ui/editorspelling.h"

#include "platform/spellchecker.h"
#include "platform/thesaurus.h"
#include "richtext/spellinghighlighter.h"
#include "richtext/spellingwords.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/spellingdialog.h"
#include "richtext/ui/spellingservice.h"
#include "richtext/ui/thesaurusdialog.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"

#include <QMenu>
#include <QTextBlock>
#include <QTimer>

namespace {
// The word the caret stands in (or just after), else the selection or the empty cursor.
QTextCursor wordAtCaret(const QTextCursor &caret)
{
    if (caret.hasSelection())
        return caret;
    const QTextBlock block = caret.block();
    // Word positions count from the start of the block and cursor positions from the start of the
    // document, so the block's position is subtracted here and added again for the selection.
    const int inBlock = caret.position() - block.position();
    for (const SpellingWord &word : spellingWords(block.text())) {
        // Both ends count as inside. For a word with start 4 and length 3, a caret at 4 to 7
        // selects it; if two words touch at the caret, the earlier one wins.
        if (word.start <= inBlock && inBlock <= word.start + word.length) {
            QTextCursor cursor = caret;
            cursor.setPosition(block.position() + word.start);
            cursor.setPosition(block.position() + word.start + word.length, QTextCursor::KeepAnchor);
            return cursor;
        }
    }
    return caret;
}
} // namespace

EditorSpelling::EditorSpelling(RichTextEditor *editor, SpellingService *service)
    : QObject(editor), m_editor(editor), m_service(service)
{
    using C = EditorCommand;
    // Only the setting is read here; marking itself does not start until an edit or the menu
    // switch asks for it.
    m_on = m_service->automaticSpellChecking();
    if (QAction *item = m_editor->contextMenu()->action(C::AutomaticSpellCheck))
        item->setChecked(m_on);
    EditorCommands *commands = m_editor->commands();
    commands->setHandler(C::AutomaticSpellCheck, [this] { toggleAutomatic(); });
    commands->setHandler(C::SpellCheck, [this] { checkSpelling(); });
    commands->setHandler(C::Thesaurus, [this] { openThesaurus(); });
    connect(m_editor, &RichTextEditor::changed, this, &EditorSpelling::edited);
    connect(m_editor, &RichTextEditor::pageChanged, this, &EditorSpelling::stopMarking);
}

// Either page may have no view, and both may share one; a shared view is listed once, so it is not
// updated twice.
QList<RichTextView *> EditorSpelling::views() const
{
    QList<RichTextView *> out;
    for (RichTextEditor::Page page : {RichTextEditor::Page::General, RichTextEditor::Page::Description})
        if (RichTextView *view = m_editor->view(page); view && !out.contains(view))
            out.append(view);
    return out;
}

EditorSpelling::~EditorSpelling()
{
    // The document may go first: the marks need no clearing then.
    if (m_highlighter && m_highlighter->document()) {
        RichTextEditor::QuietScope quiet(m_editor);
        m_highlighter->stop();
    }
}

bool EditorSpelling::isMarking() const
{
    return m_highlighter && m_highlighter->isMarking();
}

// Creates the highlighter on the first call that finds a checker, and makes its connections just
// that once. Without a checker nothing is stored, so a later call tries again.
SpellingHighlighter *EditorSpelling::highlighter()
{
    if (m_highlighter)
        return m_highlighter;
    SpellChecker *checker = m_service->checker();
    if (!checker)
        return nullptr;
    m_highlighter = new SpellingHighlighter(*checker, this);
    // Slices begin at what the visible page shows; the views paint the marks over the text.
    m_highlighter->setShownPosition([this] {
        RichTextView *view = m_editor->activeView();
        return view ? view->cursorForPosition(QPoint(0, 0)).position() : 0;
    });
    for (RichTextView *view : views())
        view->setSpellingMarks(m_highlighter);
    connect(m_highlighter, &SpellingHighlighter::marksChanged, this, [this](int from, int to) {
        // Views that show another document are left alone. Once the highlighter has no document
        // there is nothing to compare, so each view is repainted to drop old marks.
        for (RichTextView *view : views())
            if (view->document() == m_highlighter->document() || !m_highlighter->document())
                view->updateRange(from, to);
    });
    // The popup's actions call only the checker, so the marks follow from its signals and not from
    // the actions themselves.
    connect(checker, &SpellChecker::wordAccepted, this, [this](const QString &word) {
        if (!isMarking())
            return;
        RichTextEditor::QuietScope quiet(m_editor);
        m_highlighter->remarkWord(word);
    });
    connect(checker, &SpellChecker::checkingChanged, this, [this] {
        if (!isMarking())
            return;
        RichTextEditor::QuietScope quiet(m_editor);
        m_highlighter->remarkAll();
    });
    return m_highlighter;
}

void EditorSpelling::startMarking()
{
    // Cleared before the early returns; otherwise a start that fails for want of a checker would
    // block later edits from queuing another.
    m_startPending = false;
    if (!m_on)
        return;
    SpellingHighlighter *marks = highlighter();
    if (!marks)
        return;
    RichTextEditor::QuietScope quiet(m_editor);
    marks->start(m_editor->document());
}

void EditorSpelling::stopMarking()
{
    // Cleared even when nothing is marked yet: if the page changes right after an edit, the queued
    // start finds the flag down and does nothing.
    m_startPending = false;
    if (!isMarking())
        return;
    RichTextEditor::QuietScope quiet(m_editor);
    m_highlighter->stop();
}

void EditorSpelling::documentLoading()
{
    // Marking is not resumed here; edited() does that at the next edit, if its conditions hold.
    stopMarking();
}

// Queues a start of marking. The pending flag merges a burst of edits into one start, and edits
// during marking need none.
void EditorSpelling::edited()
{
    if (!m_on || !m_startsOnEdit || isMarking() || m_startPending)
        return;
    // Not inside the document's change signal that reported the edit.
    m_startPending = true;
    // The zero timer fires once control is back in the event loop. Having this object as its
    // context, it is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_startPending)
            startMarking();
    });
}

void EditorSpelling::toggleAutomatic()
{
    m_on = !m_on;
    if (QAction *item = m_editor->contextMenu()->action(EditorCommand::AutomaticSpellCheck))
        item->setChecked(m_on);
    if (m_on) {
        // Switching on by hand also lets later edits restart marking, for instance after a page
        // change has stopped it.
        m_startsOnEdit = true;
        startMarking();
    } else
        stopMarking();
    // A failed save is only reported; the new state stays in force for this editor.
    if (!m_service->setAutomaticSpellChecking(m_on))
        showMessage(m_editor->dialogParent(), MessageKind::Error, m_service->settings().errorText());
}

// Builds the popup for the marked word at a viewport position, or returns null if there is none.
// The word is selected in the view as a side effect, and the previous popup is deleted.
QMenu *EditorSpelling::preparePopup(RichTextView *view, const QPoint &viewportPosition)
{
    if (!isMarking() || !view)
        return nullptr;
    int start = 0, length = 0;
    if (!m_highlighter->markedWordAt(view->cursorForPosition(viewportPosition).position(), &start, &length))
        return nullptr;
    QTextCursor word(m_editor->document());
    word.setPosition(start);
    word.setPosition(start + length, QTextCursor::KeepAnchor);
    view->setTextCursor(word);
    const QString text = word.selectedText();
    SpellChecker *checker = m_service->checker();

    delete m_popup;
    m_popup = new QMenu(view);
    m_popup->setObjectName(QStringLiteral("spellPopup"));
    MenuStyle::setIconless(m_popup);
    QPointer<RichTextView> target(view);
    const QStringList suggestions = checker ? checker->suggest(text) : QStringList();
    for (const QString &suggestion : suggestions) {
        // The caption is the suggestion itself: an "&" is shown, never an access key.
        QAction *item = m_popup->addAction(QString(suggestion).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The lambda keeps its own cursor, which Qt adjusts when the document changes, so the word
        // is still found when the item is chosen. It is mutable because inserting text alters that
        // cursor.
        connect(item, &QAction::triggered, this, [target, word, suggestion]() mutable {
            if (!target || target->isReadOnly())
                return;
            word.insertText(suggestion);
            target->setTextCursor(word);
        });
    }
    if (suggestions.isEmpty()) {
        QAction *none = m_popup->addAction(QLatin1Char('(') + uiText("No Suggestions", "no suggestions") + QLatin1Char(')'));
        none->setEnabled(false);
        MenuStyle::setDisabledLook(none);
    }
    m_popup->addSeparator();
    QAction *add = m_popup->addAction(uiText("Add to Dictionary", "Add to Dictionary"));
    connect(add, &QAction::triggered, this, [this, text] {
        // The checker is fetched anew when the item is chosen, not kept from the time the popup
        // was built.
        SpellChecker *checker = m_service->checker();
        if (checker && !checker->addToDictionary(text))
            showMessage(m_editor->dialogParent(), MessageKind::Error,
                        fillPlaceholders(uiText("User Dictionary Not Saved",
                                                "The word could not be saved to the user dictionary <%f>."),
                                         {{QStringLiteral("<%f>"), checker->userDictionaryPath()}}));
    });
    QAction *ignore = m_popup->addAction(uiText("Ignore All", "Ignore All"));
    connect(ignore, &QAction::triggered, this, [this, text] {
        if (SpellChecker *checker = m_service->checker())
            checker->ignoreAll(text);
    });
    return m_popup;
}

bool EditorSpelling::openPopup(RichTextView *view, const QPoint &globalPosition)
{
    QMenu *menu = preparePopup(view, view->viewport()->mapFromGlobal(globalPosition));
    if (!menu)
        return false;
    // popup() returns at once, so the menu must outlive this call; that is why it is held in a
    // member.
    menu->popup(globalPosition);
    return true;
}

void EditorSpelling::checkSpelling()
{
    SpellChecker *checker = m_service->checker();
    QWidget *parent = m_editor->dialogParent();
    // Checked before the view, so a missing dictionary is reported even when the text is
    // read-only.
    if (!checker) {
        showMessage(parent, MessageKind::Warning, uiText("No Spelling Dictionary", "No spelling dictionary was found."));
        return;
    }
    RichTextView *view = m_editor->activeView();
    if (!view || view->isReadOnly())
        return;
    MessageBoxUpGuard up;
    SpellingDialog dialog(view, *checker, *m_service, parent);
    dialog.runModal();
}

void EditorSpelling::openThesaurus()
{
    Thesaurus *thesaurus = m_service->thesaurus();
    QWidget *parent = m_editor->dialogParent();
    if (!thesaurus) {
        showMessage(parent, MessageKind::Warning, uiText("No Thesaurus", "No thesaurus was found."));
        return;
    }
    RichTextView *view = m_editor->activeView();
    if (!view)
        return;
    QTextCursor word = wordAtCaret(view->textCursor());
    MessageBoxUpGuard up;
    ThesaurusDialog dialog(*thesaurus, word.selectedText().trimmed(), parent);
    // Read-only text is ruled out only now, so words can be looked up there, but a chosen
    // replacement is not inserted.
    if (dialog.exec() != QDialog::Accepted || view->isReadOnly() || dialog.replacement().isEmpty())
        return;
    // With no word at the caret the replacement goes in at the view's current cursor; otherwise it
    // takes the place of the selected word.
    if (!word.hasSelection())
        word = view->textCursor();
    word.insertText(dialog.replacement());
    view->setTextCursor(word);
}
