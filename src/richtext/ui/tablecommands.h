#pragma once

#include <QColor>
#include <QObject>

class RichTextEditor;
class RichTextView;

// The editor's table commands: Insert Table (toolbar and menu) and the items of the Table
// submenu, each acting on the view of the visible page. The items follow the caret each time the
// menu opens; a read-only view changes nothing. Cell Color remembers the last colour picked for
// as long as the editor (its host window) lives.
class TableCommands : public QObject
{
    Q_OBJECT

public:
    explicit TableCommands(RichTextEditor *editor);

    QColor lastCellColor() const { return m_cellColor; }

private:
    void insertTable();
    void cellColor();
    void properties();
    // Runs an edit on the view's cursor; the editor reports the change through the document.
    template <typename Edit>
    void edit(Edit edit);
    RichTextView *editableView() const;

    RichTextEditor *m_editor;
    QColor m_cellColor = QColor(192, 192, 192);
};
