/*
 * Connects the editor's table commands to the table functions in RichText. The constructor
 * registers a handler for each command, most of them with a condition computed from the caret or
 * selection. Changes to an existing table go through edit(), which applies a function to a copy of
 * the view's cursor and puts the cursor back if something was done. Commands with a dialog collect
 * the input first and touch the document only once it is accepted.
 */
#include "richtext/ui/tablecommands.h"

#include "richtext/tableediting.h"
#include "richtext/ui/colorlistbox.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "richtext/ui/tabledialogs.h"
#include "shell/messageboxflag.h"
#include "shell/ui/windowplacement.h"

#include <QTextTable>

TableCommands::TableCommands(RichTextEditor *editor) : QObject(editor), m_editor(editor)
{
    using C = EditorCommand;
    using namespace RichText;
    EditorCommands *commands = editor->commands();
    // Works out the state anew on each call, so the conditions follow the current view and
    // selection. The lambdas below capture it by value because they outlive this constructor.
    auto state = [this] { return tableCommandState(m_editor->activeView()->textCursor()); };
    auto inTable = [state] { return state().inTable; };
    auto bounds = [state] { return state().bounds; };
    commands->setHandler(C::InsertTable, [this] { insertTable(); });
    commands->setHandler(C::InsertRow, [this] { edit(insertRowBelow); }, bounds);
    commands->setHandler(C::InsertColumn, [this] { edit(insertColumnRight); }, bounds);
    commands->setHandler(C::DeleteRows, [this] { edit(deleteSelectedRows); }, bounds);
    commands->setHandler(C::DeleteColumns, [this] { edit(deleteSelectedColumns); }, bounds);
    commands->setHandler(C::MergeCells, [this] { edit(mergeSelectedCells); }, [state] { return state().merge; });
    auto split = [state] { return state().split; };
    commands->setHandler(C::SplitVertically,
                         [this] { edit([](QTextCursor &c) { return splitSelectedCells(c, Qt::Vertical); }); }, split);
    commands->setHandler(C::SplitHorizontally,
                         [this] { edit([](QTextCursor &c) { return splitSelectedCells(c, Qt::Horizontal); }); }, split);
    // Builds a handler for one alignment; `a` is copied into both lambdas since the handler runs
    // long after this call has returned.
    auto align = [this](CellVAlign a) {
        return [this, a] { edit([a](QTextCursor &c) { return setSelectedCellsAlignment(c, a); }); };
    };
    commands->setHandler(C::CellAlignTop, align(CellVAlign::Top), bounds);
    commands->setHandler(C::CellAlignMiddle, align(CellVAlign::Middle), bounds);
    commands->setHandler(C::CellAlignBottom, align(CellVAlign::Bottom), bounds);
    commands->setHandler(C::CellColor, [this] { cellColor(); }, bounds);
    // Needs only a caret in a table, unlike the row, column and cell commands, which ask for
    // `bounds`.
    commands->setHandler(C::TableProperties, [this] { properties(); }, inTable);
}

// Null for a missing or a read-only view, so the handlers need just one test before they change
// anything.
RichTextView *TableCommands::editableView() const
{
    RichTextView *view = m_editor->activeView();
    return view && !view->isReadOnly() ? view : nullptr;
}

// `edit` takes a QTextCursor by reference and returns whether it did its work. textCursor()
// returns a copy, so a moved caret reaches the view only through setTextCursor(); after false the
// view keeps its own cursor and does not scroll.
template <typename Edit>
void TableCommands::edit(Edit edit)
{
    RichTextView *view = editableView();
    if (!view)
        return;
    QTextCursor cursor = view->textCursor();
    if (edit(cursor)) {
        view->setTextCursor(cursor);
        view->ensureCursorVisible();
    }
}

void TableCommands::insertTable()
{
    RichTextView *view = editableView();
    if (!view)
        return;
    QWidget *host = m_editor->dialogParent();
    InsertTableDialog dialog(m_editor->host() ? m_editor->host()->helpService() : nullptr, host);
    centreWindow(&dialog, host);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Taken after the dialog closes, so the table goes in where the caret is at that moment.
    QTextCursor cursor = view->textCursor();
    RichText::insertStandardTable(cursor, dialog.rows(), dialog.columns());
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

void TableCommands::cellColor()
{
    RichTextView *view = editableView();
    if (!view || !RichText::currentTable(view->textCursor()))
        return;
    // The inner block limits the guard to the time the colour picker is open; it is gone before
    // the cells are changed.
    QColor picked;
    {
        MessageBoxUpGuard up;
        picked = chooseColor(m_editor->dialogParent(), m_cellColor);
    }
    // An invalid colour means nothing was picked: the cells stay as they are and m_cellColor keeps
    // the last choice, which is passed to the picker next time.
    if (!picked.isValid())
        return;
    m_cellColor = picked;
    edit([picked](QTextCursor &c) { return RichText::setSelectedCellsColor(c, picked); });
}

void TableCommands::properties()
{
    RichTextView *view = editableView();
    if (!view)
        return;
    // Used only to fill the dialog. The change itself starts from the view's cursor again, so this
    // pointer is not needed after the dialog has run.
    const QTextTable *table = RichText::currentTable(view->textCursor());
    if (!table)
        return;
    QWidget *host = m_editor->dialogParent();
    TablePropertiesDialog dialog(m_editor->host() ? m_editor->host()->helpService() : nullptr, host);
    dialog.setLook(RichText::tableLook(table));
    centreWindow(&dialog, host);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const RichText::TableLook look = dialog.look();
    // Capturing `look` by reference is enough because edit() calls the function before it returns.
    edit([&look](QTextCursor &c) { return RichText::setCurrentTableLook(c, look); });
}
