#pragma once

#include "richtext/ui/editorcommands.h"

#include <QHash>
#include <QMenu>

// The editor's context menu and the ruler's tab menu. Each item runs its editor command and is
// enabled only while the command has a handler (and its condition holds) when the menu opens.
// Shortcut texts are fixed texts of the items; the keys that fire them act while a view has the
// focus (the views carry shortcutActions()). Access keys are chosen afresh on every opening,
// distinct within each menu level.
class EditorMenu : public QMenu
{
    Q_OBJECT

public:
    enum class Kind { Context, Ruler };

    EditorMenu(Kind kind, EditorCommands *commands, QWidget *parent = nullptr);

    QAction *action(EditorCommand command) const { return m_actions.value(command); }
    // The submenu parent of a command's item; null at the top level.
    QMenu *submenuOf(EditorCommand command) const;
    // The items with keys, to be added to every view.
    QList<QAction *> shortcutActions() const;

    void translateTexts();
    // Enabled states and access keys, as on every opening.
    void prepare();

private:
    QAction *addItem(QMenu *menu, EditorCommand command, int picture = -1, const char *shortcutText = nullptr,
                     const QKeySequence &key = {});
    QMenu *addSubmenu(QMenu *parent, const QString &name);
    void setCaption(QAction *action, const QString &caption);

    Kind m_kind;
    EditorCommands *m_commands;
    QHash<EditorCommand, QAction *> m_actions;
    QHash<QString, QMenu *> m_submenus;
};

// Gives every visible item of the menu and its submenus an access key: the first letter or digit
// of its caption not yet taken in its level. Captions are kept in the item's "caption" property;
// items without one are left alone.
void assignAccessKeys(QMenu *menu);
// The caption with the access-key marker before the character at `index` (-1: none); a literal
// "&" is doubled.
QString captionWithAccessKey(const QString &caption, int index);
