/*
 * Runs a search in two stages: find() collects the text and two options from a modal dialog, and
 * search() looks for them in the active view, so code that already has a text can skip the dialog.
 * Both stop quietly when there is no active view. A hit moves the view's cursor, while a miss
 * shows a message and leaves the cursor as it was.
 */
#include "richtext/ui/findcommand.h"

#include "richtext/richdocument.h"

#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextfinddialog.h"
#include "richtext/ui/richtexthost.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QTextDocument>

FindCommand::FindCommand(RichTextEditor *editor) : QObject(editor), m_editor(editor)
{
    editor->commands()->setHandler(EditorCommand::Find, [this] { find(); });
}

RecentList &FindCommand::history()
{
    AppContext *context = m_editor->host() ? m_editor->host()->appContext() : nullptr;
    return context ? context->session().searchHistory : m_ownHistory;
}

void FindCommand::find()
{
    RichTextView *view = m_editor->activeView();
    if (!view)
        return;
    QWidget *host = m_editor->dialogParent();
    RichTextFindDialog dialog(history(), host);
    if (host)
        dialog.move(host->mapToGlobal(QPoint(0, 0)));
    dialog.setOptions(m_caseSensitive, m_wholeWords);
    dialog.prefill(RichText::selectedUserText(view->textCursor()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored only after acceptance, so a cancelled dialog leaves the remembered options alone.
    m_caseSensitive = dialog.caseSensitive();
    m_wholeWords = dialog.wholeWords();
    search(dialog.text(), m_caseSensitive, m_wholeWords);
}

bool FindCommand::search(const QString &text, bool caseSensitive, bool wholeWords)
{
    RichTextView *view = m_editor->activeView();
    if (!view || text.isEmpty())
        return false;
    // In the user's text: a long paragraph's cuts and the breaks in long words are no part of it.
    const QTextCursor found =
        RichText::findText(view->document(), text, view->textCursor().selectionEnd(), caseSensitive, wholeWords);
    if (found.isNull()) {
        showMessage(m_editor->dialogParent(), MessageKind::Information,
                    uiText("Search error message 2", "The search text was not found."));
        return false;
    }
    // Selecting the hit also sets up the next search: with positions 10 to 14 selected, it starts
    // at 14 and cannot find the same hit again.
    view->setTextCursor(found);
    view->ensureCursorVisible();
    return true;
}
