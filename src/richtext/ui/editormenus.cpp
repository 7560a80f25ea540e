/*
 * Builds the editor's context menu and the ruler's tab menu from commands, and keeps their texts,
 * access keys and enabled states up to date. The constructor adds the items with blank text,
 * translateTexts() stores the captions as properties on the actions, and prepare() then refreshes
 * the states and gives out access keys, again on each opening. A triggered item goes to
 * EditorCommands::run(), while the stateChanged signal comes back to enable or disable the items.
 * Captions must be stored before access keys are assigned, since items without a stored caption
 * are skipped.
 */
#include "richtext/ui/editormenus.h"

#include "richtext/ui/editorpictures.h"
#include "shell/texts.h"
#include "shell/ui/menustyle.h"

#include <QSet>

namespace {
// The bare caption is kept beside the shown text, because the shown text also carries the access
// key marker and the shortcut and could not serve to work out the letters again.
const char *const CaptionProperty = "caption";
const char *const ShortcutTextProperty = "shortcutText";

// A command without a case here, such as Center or Find, gets an empty caption, so a new menu item
// needs its own case or it shows blank.
QString captionOf(EditorCommand command)
{
    using C = EditorCommand;
    switch (command) {
    case C::Undo: return uiText("Undo", "Undo");
    case C::Cut: return uiText("Cut", "Cut");
    case C::Copy: return uiText("Copy", "Copy");
    case C::Paste: return uiText("Paste", "Paste");
    case C::SelectAll: return uiText("Select All", "Select All");
    case C::Font: return uiText("Menu Font", "Font...");
    case C::InsertPicture: return uiText("Picture", "Picture...");
    case C::InsertHyperlink: return uiText("Hyperlink", "Hyperlink...");
    case C::InsertHorizontalLine: return uiText("Horizontal Line", "Horizontal Line...");
    case C::InsertDateAndTime: return uiText("Date and Time", "Date and Time");
    case C::InsertDate: return uiText("Date", "Date");
    case C::InsertTime: return uiText("Time", "Time");
    case C::InsertTable: return uiText("Insert Table #2", "Insert Table...");
    case C::InsertRow: return uiText("Insert Row", "Row");
    case C::InsertColumn: return uiText("Insert Column", "Column");
    case C::DeleteRows: return uiText("Delete Rows", "Rows");
    case C::DeleteColumns: return uiText("Delete Columns", "Columns");
    case C::MergeCells: return uiText("Merge Cells", "Merge Cells");
    case C::SplitVertically: return uiText("Split Vertically", "Vertically");
    case C::SplitHorizontally: return uiText("Split Horizontally", "Horizontally");
    case C::CellAlignTop: return uiText("Top Alignment", "Top");
    case C::CellAlignMiddle: return uiText("Middle Alignment", "Middle");
    case C::CellAlignBottom: return uiText("Bottom Alignment", "Bottom");
    case C::CellColor: return uiText("Cell Color", "Cell Color...");
    case C::TableProperties: return uiText("Table Properties", "Properties...");
    case C::SpellCheck: return uiText("Spell-checking", "Spell-checking...");
    case C::Thesaurus: return uiText("Thesaurus", "Thesaurus...");
    case C::AutomaticSpellCheck: return uiText("Automatic spell-checking", "Automatic spell-checking");
    case C::RulerTabLeft: return uiText("Ruler - Menu Tab Left", "Left align");
    case C::RulerTabCenter: return uiText("Ruler - Menu Tab Center", "Center align");
    case C::RulerTabRight: return uiText("Ruler - Menu Tab Right", "Right align");
    case C::RulerTabDecimal: return uiText("Ruler - Menu Tab Decimal", "Decimal align");
    case C::RulerTabWordBar: return uiText("Ruler - Menu Tab Word Bar", "Word Bar align");
    case C::RulerTabDelete: return uiText("Delete", "Delete");
    // The hidden items are never shown and keep their form names.
    case C::Bold: return QStringLiteral("Bold");
    case C::Italic: return QStringLiteral("Italic");
    case C::Underline: return QStringLiteral("Underline");
    case C::TabPrev: return QStringLiteral("TabPrev");
    case C::TabNext: return QStringLiteral("TabNext");
    default: return {};
    }
}

// Submenu parents by their internal name.
QString submenuCaption(const QString &name)
{
    // Two submenus share one caption, so their internal names have to differ: the name is also the
    // key in m_submenus.
    if (name == QLatin1String("insert") || name == QLatin1String("tableInsert"))
        return uiText("Insert", "Insert");
    if (name == QLatin1String("table"))
        return uiText("Table", "Table");
    if (name == QLatin1String("tableDelete"))
        return uiText("Delete", "Delete");
    if (name == QLatin1String("split"))
        return uiText("Split", "Split");
    if (name == QLatin1String("cellAlignment"))
        return uiText("Vertical Alignment", "Vertical Alignment");
    if (name == QLatin1String("spelling"))
        return uiText("Spelling and Thesaurus", "Spelling and Thesaurus");
    // Reached by the hidden "additional" submenu; a new submenu without a line above would show
    // this text.
    return QStringLiteral("AdditionalInv");
}

bool isTableItem(EditorCommand command)
{
    using C = EditorCommand;
    switch (command) {
    case C::InsertRow: case C::InsertColumn: case C::DeleteRows: case C::DeleteColumns: case C::MergeCells:
    case C::SplitVertically: case C::SplitHorizontally: case C::CellAlignTop: case C::CellAlignMiddle:
    case C::CellAlignBottom: case C::CellColor: case C::TableProperties:
        return true;
    default:
        return false;
    }
}

// The shown text: the caption (access key marker applied by assignAccessKeys) and, after a tab,
// the fixed shortcut text. The tab is always there, so the menu never adds a key text of its own.
QString itemText(const QString &shownCaption, const QAction *action)
{
    return shownCaption + QLatin1Char('\t') + action->property(ShortcutTextProperty).toString();
}
} // namespace

// Puts the access key marker before the character at `index` and doubles each ampersand of the
// caption, so that Qt shows it instead of reading it as a marker. "Cut & Go" with index 2 becomes
// "Cu&t && Go"; an index of -1 matches no position, so only the doubling happens.
QString captionWithAccessKey(const QString &caption, int index)
{
    QString out;
    out.reserve(caption.size() + 2);
    for (int i = 0; i < caption.size(); ++i) {
        if (i == index)
            out += QLatin1Char('&');
        out += caption.at(i);
        if (caption.at(i) == QLatin1Char('&'))
            out += QLatin1Char('&');
    }
    return out;
}

// Each item takes the first letter or digit of its caption that no earlier item of the same menu
// has taken. With the English captions, Undo gets U, Cut gets C, and Copy finds C taken and gets
// O; Spelling and Thesaurus passes over S (Select All) and P (Paste) and gets E. The letters thus
// depend on the order of the items, and an item that finds none free goes without.
void assignAccessKeys(QMenu *menu)
{
    QSet<QChar> used;
    for (QAction *action : menu->actions()) {
        // Hidden items take no letter, but disabled ones do, so the letters stay put when commands
        // are switched on or off.
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QVariant stored = action->property(CaptionProperty);
        if (!stored.isValid())
            continue;
        const QString caption = stored.toString();
        int chosen = -1;
        for (int i = 0; i < caption.size() && chosen < 0; ++i) {
            const QChar c = caption.at(i).toUpper();
            if (caption.at(i).isLetterOrNumber() && !used.contains(c)) {
                used.insert(c);
                chosen = i;
            }
        }
        action->setText(itemText(captionWithAccessKey(caption, chosen), action));
        // The call starts with its own empty set: letters need to differ only within one menu.
        if (action->menu())
            assignAccessKeys(action->menu());
    }
}

EditorMenu::EditorMenu(Kind kind, EditorCommands *commands, QWidget *parent)
    : QMenu(parent), m_kind(kind), m_commands(commands)
{
    using C = EditorCommand;
    using P = EditorMenuPictures::Index;
    if (kind == Kind::Ruler) {
        MenuStyle::setIconless(this);
        addItem(this, C::RulerTabLeft);
        addItem(this, C::RulerTabCenter);
        addItem(this, C::RulerTabRight);
        addItem(this, C::RulerTabDecimal);
        addItem(this, C::RulerTabWordBar);
        addSeparator();
        addItem(this, C::RulerTabDelete);
    } else {
        addItem(this, C::Undo, P::Undo, "Ctrl+Z", QKeySequence(Qt::CTRL | Qt::Key_Z));
        addSeparator();
        addItem(this, C::Cut, P::Cut, "Ctrl+X", QKeySequence(Qt::CTRL | Qt::Key_X));
        addItem(this, C::Copy, P::Copy, "Ctrl+C", QKeySequence(Qt::CTRL | Qt::Key_C));
        addItem(this, C::Paste, P::Paste, "Ctrl+V", QKeySequence(Qt::CTRL | Qt::Key_V));
        addItem(this, C::SelectAll, -1, "Ctrl+A", QKeySequence(Qt::CTRL | Qt::Key_A));
        addSeparator();
        addItem(this, C::Font, P::Font);
        addSeparator();
        QMenu *insert = addSubmenu(this, QStringLiteral("insert"));
        addItem(insert, C::InsertPicture, P::Picture);
        addItem(insert, C::InsertHyperlink, P::Hyperlink);
        addItem(insert, C::InsertHorizontalLine, P::HorizontalLine);
        insert->addSeparator();
        // With no key text given, the key is set but the menu does not show it.
        addItem(insert, C::InsertDateAndTime, P::DateAndTime, nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        addItem(insert, C::InsertDate, P::Date, nullptr, QKeySequence(Qt::CTRL | Qt::Key_D));
        addItem(insert, C::InsertTime, P::Time, nullptr, QKeySequence(Qt::CTRL | Qt::Key_T));
        addSeparator();
        QMenu *table = addSubmenu(this, QStringLiteral("table"));
        addItem(table, C::InsertTable, P::InsertTable);
        table->addSeparator();
        QMenu *tableInsert = addSubmenu(table, QStringLiteral("tableInsert"));
        addItem(tableInsert, C::InsertRow, P::InsertRow);
        addItem(tableInsert, C::InsertColumn, P::InsertColumn);
        QMenu *tableDelete = addSubmenu(table, QStringLiteral("tableDelete"));
        addItem(tableDelete, C::DeleteRows, P::DeleteRows);
        addItem(tableDelete, C::DeleteColumns, P::DeleteColumns);
        table->addSeparator();
        addItem(table, C::MergeCells, P::MergeCells);
        QMenu *split = addSubmenu(table, QStringLiteral("split"));
        addItem(split, C::SplitVertically, P::SplitVertically);
        addItem(split, C::SplitHorizontally, P::SplitHorizontally);
        QMenu *alignment = addSubmenu(table, QStringLiteral("cellAlignment"));
        addItem(alignment, C::CellAlignTop, P::CellTop);
        addItem(alignment, C::CellAlignMiddle, P::CellMiddle);
        addItem(alignment, C::CellAlignBottom, P::CellBottom);
        addItem(table, C::CellColor, P::CellColor);
        table->addSeparator();
        addItem(table, C::TableProperties, P::TableProperties);
        QMenu *spelling = addSubmenu(this, QStringLiteral("spelling"));
        addItem(spelling, C::SpellCheck, P::SpellCheck, "F7", QKeySequence(Qt::Key_F7));
        addItem(spelling, C::Thesaurus, P::Thesaurus, "Shift+F7", QKeySequence(Qt::SHIFT | Qt::Key_F7));
        // No picture of its own: the menu look shows the tick while it is checked.
        addItem(spelling, C::AutomaticSpellCheck)->setCheckable(true);
        // Never shown: its items only carry keys.
        QMenu *hidden = addSubmenu(this, QStringLiteral("additional"));
        // Hiding the parent item also keeps assignAccessKeys() out of this submenu.
        hidden->menuAction()->setVisible(false);
        addItem(hidden, C::Bold, -1, nullptr, QKeySequence(Qt::CTRL | Qt::Key_B));
        addItem(hidden, C::Italic, -1, nullptr, QKeySequence(Qt::CTRL | Qt::Key_I));
        addItem(hidden, C::Underline, -1, nullptr, QKeySequence(Qt::CTRL | Qt::Key_U));
        addItem(hidden, C::TabPrev, -1, nullptr, QKeySequence(Qt::SHIFT | Qt::Key_Tab));
        addItem(hidden, C::TabNext, -1, nullptr, QKeySequence(Qt::CTRL | Qt::Key_Tab));
    }
    connect(this, &QMenu::aboutToShow, this, &EditorMenu::prepare);
    // The signal names no command, so every item of this menu asks for its state again.
    connect(m_commands, &EditorCommands::stateChanged, this, [this] {
        for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
            it.value()->setEnabled(m_commands->isEnabled(it.key()));
    });
    translateTexts();
    // The states must be right before the first opening too, since the shortcut of a disabled
    // action does not fire. This has to follow the stateChanged connection, through which
    // refresh() reaches the items.
    prepare();
}

QAction *EditorMenu::addItem(QMenu *menu, EditorCommand command, int picture, const char *shortcutText,
                             const QKeySequence &key)
{
    QAction *action = menu->addAction(QString());
    if (picture >= 0)
        action->setIcon(EditorMenuPictures::picture(picture));
    action->setProperty(ShortcutTextProperty, QString::fromLatin1(shortcutText ? shortcutText : ""));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // Limits the key to the time when a widget holding this action has the focus;
        // shortcutActions() lists the actions such a widget needs.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    if (isTableItem(command))
        MenuStyle::setDisabledLook(action);
    // run() asks the command's condition again, so an item whose enabled state is out of date does
    // nothing.
    connect(action, &QAction::triggered, this, [this, command] { m_commands->run(command); });
    m_actions.insert(command, action);
    return action;
}

QMenu *EditorMenu::addSubmenu(QMenu *parent, const QString &name)
{
    // addMenu() does not take ownership; the parent given here is what deletes the submenu.
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    parent->addMenu(menu);
    m_submenus.insert(name, menu);
    return menu;
}

// Finds the menu that holds the item directly: InsertRow gives "tableInsert", not "table", which
// holds only that submenu's own entry. The result is null for items at the top level and for
// commands this menu lacks.
QMenu *EditorMenu::submenuOf(EditorCommand command) const
{
    QAction *item = action(command);
    if (!item)
        return nullptr;
    for (QMenu *menu : m_submenus)
        if (menu->actions().contains(item))
            return menu;
    return nullptr;
}

// Goes by the key, not by the shown key text, so the items of the hidden submenu and the date and
// time items are included.
QList<QAction *> EditorMenu::shortcutActions() const
{
    QList<QAction *> out;
    for (QAction *action : m_actions)
        if (!action->shortcut().isEmpty())
            out.append(action);
    return out;
}

// Leaves the text without an access key, as -1 marks no character; the letters come back with the
// next prepare(). The shortcut text property has to be set before this call, because itemText()
// reads it.
void EditorMenu::setCaption(QAction *action, const QString &caption)
{
    action->setProperty(CaptionProperty, caption);
    action->setText(itemText(captionWithAccessKey(caption, -1), action));
}

void EditorMenu::translateTexts()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        setCaption(it.value(), captionOf(it.key()));
    for (auto it = m_submenus.cbegin(); it != m_submenus.cend(); ++it) {
        QAction *parentItem = it.value()->menuAction();
        parentItem->setProperty(ShortcutTextProperty, QString());
        setCaption(parentItem, submenuCaption(it.key()));
    }
}

void EditorMenu::prepare()
{
    m_commands->refresh();
    assignAccessKeys(this);
}
