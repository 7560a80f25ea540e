/*
 * Fills a five-entry menu and ties Copy and Select All to one text view, leaving Undo, Cut and
 * Paste without an action. The constructor adds the entries first, because the connections,
 * translateTexts() and prepare() all reach them through m_items. Captions are set apart from the
 * entries, so a change of language needs no new menu.
 */
#include "richtext/ui/readonlytextmenu.h"

#include "richtext/ui/editorpictures.h"
#include "shell/texts.h"
#include "shell/ui/menustyle.h"

#include <QTextEdit>

ReadOnlyTextMenu::ReadOnlyTextMenu(QTextEdit *view, QWidget *parent) : QMenu(parent), m_view(view)
{
    using P = EditorMenuPictures::Index;
    addItem(Undo, P::Undo, "Ctrl+Z");
    addSeparator();
    addItem(Cut, P::Cut, "Ctrl+X");
    addItem(Copy, P::Copy, "Ctrl+C");
    addItem(Paste, P::Paste, "Ctrl+V");
    addSeparator();
    addItem(SelectAll, -1, "Ctrl+A");
    connect(m_items[Copy], &QAction::triggered, m_view, &QTextEdit::copy);
    connect(m_items[SelectAll], &QAction::triggered, this, [this] {
        m_view->selectAll();
        m_view->viewport()->update();
    });
    connect(this, &QMenu::aboutToShow, this, &ReadOnlyTextMenu::prepare);
    translateTexts();
    prepare();
}

QAction *ReadOnlyTextMenu::addItem(Item which, int picture, const char *shortcutText)
{
    auto *action = addAction(QString());
    if (picture >= 0)
        action->setIcon(EditorMenuPictures::picture(picture));
    // Kept as a property so translateTexts() can rebuild the whole text from it, "Undo" and
    // "Ctrl+Z" giving "Undo<tab>Ctrl+Z". No shortcut is set on the action itself, so the entry
    // shows the key without binding it.
    action->setProperty("shortcutText", QString::fromLatin1(shortcutText));
    MenuStyle::setDisabledLook(action);
    m_items[which] = action;
    return action;
}

void ReadOnlyTextMenu::translateTexts()
{
    // The shortcut texts are fixed: the same in every language.
    const QString captions[ItemCount] = {uiText("Undo", "Undo"), uiText("Cut", "Cut"), uiText("Copy", "Copy"),
                                         uiText("Paste", "Paste"), uiText("Select All", "Select All")};
    for (int i = 0; i < ItemCount; ++i) {
        QAction *action = m_items[i];
        QString caption = captions[i];
        // QMenu starts the shortcut column at a tab, so one inside a translated caption would
        // split it in the wrong place.
        caption.replace(QLatin1Char('\t'), QLatin1Char(' '));
        action->setText(caption + QLatin1Char('\t') + action->property("shortcutText").toString());
    }
}

void ReadOnlyTextMenu::prepare()
{
    m_items[Undo]->setEnabled(false);
    m_items[Cut]->setEnabled(false);
    m_items[Paste]->setEnabled(false);
    m_items[Copy]->setEnabled(true);
    m_items[SelectAll]->setEnabled(true);
}
