#pragma once

#include <QMenu>

class QTextEdit;

// The text menu of a read-only record text (reminder windows, stickers, the preview pop-up):
// Undo, Cut, Copy, Paste and Select All with their fixed shortcut texts. Undo, Cut and Paste are
// there for the look only and are disabled whenever the menu opens.
class ReadOnlyTextMenu : public QMenu
{
    Q_OBJECT
public:
    enum Item { Undo, Cut, Copy, Paste, SelectAll, ItemCount };

    explicit ReadOnlyTextMenu(QTextEdit *view, QWidget *parent = nullptr);

    QAction *item(Item which) const { return m_items[which]; }
    void translateTexts();
    // The enabled states, as on every opening.
    void prepare();

private:
    QAction *addItem(Item which, int picture, const char *shortcutText);

    QTextEdit *m_view;
    QAction *m_items[ItemCount] = {};
};
