/*
 * Shows a built report in a window of its own, where it can be read, edited, saved and printed.
 * ReportWindowRegistry holds the current window, and create() hands that one out again while it is
 * open. A report is put in between beginReport() and finishReport(), which shows the window in
 * view mode. Menu items and editing pictures run the editor's commands, and setViewMode() decides
 * which of them can be reached. Each change of the text drops the pages m_printing has kept, so
 * printing and preview format anew.
 */
#include "reports/ui/reportwindow.h"

#include "controls/imagebutton.h"
#include "reports/reportstyles.h"
#include "reports/ui/reportpagehooks.h"
#include "reports/ui/reportpictures.h"
#include "reports/ui/reportprinting.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/editorspelling.h"
#include "richtext/ui/editorpictures.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/steppedlayout.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/spellingservice.h"
#include "platform/clock.h"
#include "platform/filefaulttext.h"
#include "shell/activelanguage.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/printdialogs.h"
#include "shell/ui/windowplacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSet>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
// The plain caption is kept beside the action's text, because the text also carries the shortcut
// and, once a menu has opened, access keys. captionOf() reads it back for copying between menus.
const char *const CaptionProperty = "caption";
const char *const ShortcutTextProperty = "shortcutText";
constexpr int ReportHelpContext = 47;

// Shared by all report windows and not owned here. Both are null until setServices() is called, so
// their users test them first.
const HelpService *g_help = nullptr;
ReportPageHooks *g_pageHooks = nullptr;

// The shortcut text must be set on the action before this is called. "Save" with "Ctrl+S" becomes
// "Save", a tab and "Ctrl+S", and QMenu draws what follows the tab in its shortcut column. The tab
// text binds no key.
void setItemCaption(QAction *action, const QString &caption)
{
    action->setProperty(CaptionProperty, caption);
    action->setText(captionWithAccessKey(caption, -1) + QLatin1Char('\t')
                    + action->property(ShortcutTextProperty).toString());
}

// A null action gives an empty caption, so a command without an item in the source menu can be
// passed straight in.
QString captionOf(const QAction *action)
{
    return action ? action->property(CaptionProperty).toString() : QString();
}

// The editing pictures of the toolbar, in order, with the commands they run.
struct EditingTool
{
    ReportWindow::Tool tool;
    EditorCommand command;
};
// This table drives three places: buildToolbar() records the buttons, setViewMode() shows and
// hides them, and translateTexts() sets their hints. An entry needs a button for its command in
// the editor's full toolbar, as the pointers are used without a null test.
constexpr EditingTool EditingTools[] = {
    {ReportWindow::Tool::Font, EditorCommand::Font},
    {ReportWindow::Tool::FontColor, EditorCommand::FontColor},
    {ReportWindow::Tool::Highlight, EditorCommand::Highlight},
    {ReportWindow::Tool::AlignLeft, EditorCommand::AlignLeft},
    {ReportWindow::Tool::Center, EditorCommand::Center},
    {ReportWindow::Tool::AlignRight, EditorCommand::AlignRight},
    {ReportWindow::Tool::Justify, EditorCommand::Justify},
    {ReportWindow::Tool::Bullets, EditorCommand::Bullets},
    {ReportWindow::Tool::Numbering, EditorCommand::Numbering},
    {ReportWindow::Tool::InsertHyperlink, EditorCommand::InsertHyperlink},
    {ReportWindow::Tool::InsertPicture, EditorCommand::InsertPicture},
    {ReportWindow::Tool::InsertTable, EditorCommand::InsertTable},
    {ReportWindow::Tool::Find, EditorCommand::Find},
};
} // namespace

// An open window is returned as it stands, neither moved nor raised, and both arguments are then
// ignored. The caller does not own the result: the window deletes itself on closing.
ReportWindow *ReportWindow::create(AppContext *context, QWidget *over)
{
    if (ReportWindow *open = current())
        return open;
    auto *window = new ReportWindow(context);
    ReportWindowRegistry::setCurrent(window);
    centreWindow(window, over);
    return window;
}

// The cast gives null both when nothing is registered and when the registered object is of another
// type.
ReportWindow *ReportWindow::current()
{
    return qobject_cast<ReportWindow *>(ReportWindowRegistry::current());
}

void ReportWindow::setServices(const HelpService *help, ReportPageHooks *pageHooks)
{
    g_help = help;
    g_pageHooks = pageHooks;
}

const HelpService *ReportWindow::helpService() const
{
    return g_help;
}

// The order of the steps matters. The editor comes first, because the toolbar, ruler and view are
// taken from it; translateTexts() needs the finished menus and tools; setViewMode() comes last and
// touches all of them. A null context is allowed: the editor then gets no options and the print
// settings keep their defaults.
ReportWindow::ReportWindow(AppContext *context)
    : QMainWindow(nullptr), m_context(context), m_printing(std::make_unique<ReportPrinting>())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("reportWindow"));

    auto *central = new QWidget(this);
    auto *box = new QVBoxLayout(central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("reportToolbar"));
    // The window places the parts of the bare editor itself, in one column: toolbar, ruler, then
    // the view, which takes all the height left over.
    m_editor = new RichTextEditor(RichTextEditor::Layout::Bare, this, context ? context->options() : nullptr, central);
    // A long report is laid out a little at a time, the window answering meanwhile, and goes
    // so once the window has gone.
    (new SteppedLayout(m_editor->document()))->stepOnEventLoop();
    m_editor->setDocumentDroppedInSteps(true);
    buildToolbar(panel);
    box->addWidget(panel);
    m_ruler = m_editor->rulerSlot();
    box->addWidget(m_ruler);
    RichTextView *view = m_editor->activeView();
    view->show();
    box->addWidget(view, 1);
    setCentralWidget(central);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("reportFileName"));
    // A QLabel guesses its format otherwise, and a file name that looks like markup would be shown
    // as rich text.
    m_status->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_status, 1);
    statusBar()->setSizeGripEnabled(true);

    // Pages formatted for the preview and printing hold until the report changes.
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_printing->forgetPages(); });

    m_viewMenu = new ReadOnlyTextMenu(view, this);
    // Both are watched because a context menu asked for by mouse arrives at the viewport, and one
    // asked for by keyboard at the view.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);

    if (EditorSpelling *spelling = m_editor->spelling()) {
        spelling->setStartsOnEdit(false);
        // The spelling dialog and the thesaurus are edits: nothing while the report is a view.
        auto editing = [this] { return !m_viewMode; };
        // The last argument is a condition that reads m_viewMode each time it is called, so the
        // handlers need not be set again when the mode changes.
        m_editor->commands()->setHandler(EditorCommand::SpellCheck, [spelling] { spelling->checkSpelling(); }, editing);
        m_editor->commands()->setHandler(EditorCommand::Thesaurus, [spelling] { spelling->openThesaurus(); }, editing);
    }
    buildMenus();
    // These actions are what make the window's own keys work; the "Ctrl+S" and "Ctrl+P" in the
    // File menu are only text.
    addKey(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    addKey(QKeySequence(Qt::Key_F3), [this] { m_editor->commands()->run(EditorCommand::Find); });
    addKey(QKeySequence(Qt::Key_F1), [this] { showHelp(); });

    if (context)
        m_printSettings = PrintSettings::read(context->settings());
    translateTexts();

    // The designed client area is the smallest the window takes.
    const QSize minimum(688, 440 + menuBar()->sizeHint().height());
    // The menu bar is measured after translateTexts() has given the menus their titles. A bar 22
    // pixels high makes the smallest size 688 by 462.
    setMinimumSize(minimum);
    resize(minimum);
    // A new window starts in edit mode; finishReport() changes it to a view once there is a report
    // to read.
    setViewMode(false);
}

// A closed window has already left the registry in closeEvent(); this serves one destroyed without
// closing. The comparison matters because deletion follows closing with a delay, and a newer
// window may be registered by then.
ReportWindow::~ReportWindow()
{
    if (ReportWindowRegistry::current() == this)
        ReportWindowRegistry::setCurrent(nullptr);
}

// The action sits in no menu. Adding it to the window with a window-wide context makes the key
// work whichever control inside has the focus.
void ReportWindow::addKey(const QKeySequence &key, std::function<void()> run)
{
    auto *action = new QAction(this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(action);
}

void ReportWindow::buildToolbar(QWidget *panel)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 250));
    panel->setPalette(pal);
    // A plain child widget doesn't paint its palette's background unless it is told to.
    panel->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(5, 3, 5, 3);
    row->setSpacing(3);
    // Each button is recorded in m_tools, through which the hints, the latch and the visibility
    // are set later. `on` stays an empty picture for buttons that never latch.
    auto add = [&](Tool tool, const QPixmap &normal, const QPixmap &held, const QPixmap &on = {}) {
        auto *button = new ImageButton(panel);
        button->setPictures(normal, held, on);
        row->addWidget(button);
        m_tools.insert(tool, button);
        return button;
    };
    auto file = [&](Tool tool, ReportPictures::Picture picture, std::function<void()> run) {
        ImageButton *button = add(tool, ReportPictures::toolbar(picture), ReportPictures::toolbar(picture, ReportPictures::Look::Held));
        connect(button, &ImageButton::clicked, this, [run = std::move(run)] { run(); });
    };
    file(Tool::Save, ReportPictures::Save, [this] { save(); });
    row->addSpacing(7);
    file(Tool::Print, ReportPictures::Print, [this] { print(); });
    file(Tool::PrintPreview, ReportPictures::PrintPreview, [this] { showPreview(); });
    file(Tool::PageSetup, ReportPictures::PageSetup, [this] { showPageSetup(); });
    row->addSpacing(7);
    ImageButton *edit = add(Tool::EditMode, ReportPictures::toolbar(ReportPictures::EditMode),
                            ReportPictures::toolbar(ReportPictures::EditMode, ReportPictures::Look::Held),
                            ReportPictures::toolbar(ReportPictures::EditMode, ReportPictures::Look::On));
    // The click only asks for the other mode. setViewMode() sets the latch itself, so the picture
    // is right as well when the mode is changed from elsewhere, as by finishReport().
    connect(edit, &ImageButton::clicked, this, [this] { setViewMode(!m_viewMode); });
    row->addSpacing(7);
    // The editing pictures are the editor's report row: its formatting latches and enables them.
    RichTextToolbar *editing = m_editor->fullToolbar();
    // Giving a widget a new parent hides it, hence the show() that follows.
    editing->setParent(panel);
    editing->show();
    row->addWidget(editing);
    // The editor's own buttons are entered under this window's tool names, so that they can be
    // reached like the file buttons; they still belong to the editor's toolbar.
    for (const EditingTool &t : EditingTools)
        m_tools.insert(t.tool, editing->button(t.command));
    row->addStretch(1);
}

// Adds an item that runs an editor command. It has no caption until translateTexts() copies one
// from the editor's context menu. A negative `picture` means no icon, and a null shortcut is
// stored as empty text. Items are recorded by command, so a command can have one item here: a
// second would take the place of the first in m_commandItems, and the first would no longer be
// translated or enabled.
QAction *ReportWindow::addCommandItem(QMenu *menu, EditorCommand command, int picture, const char *shortcutText)
{
    QAction *action = menu->addAction(QString());
    if (picture >= 0)
        action->setIcon(EditorMenuPictures::picture(picture));
    action->setProperty(ShortcutTextProperty, QString::fromLatin1(shortcutText ? shortcutText : ""));
    connect(action, &QAction::triggered, this, [this, command] { m_editor->commands()->run(command); });
    m_commandItems.insert(command, action);
    return action;
}

// Adds an item for something the window does itself. These are kept apart from the command items,
// so prepareMenu() doesn't touch their enabled state and they can be used in both modes.
QAction *ReportWindow::addFileItem(QMenu *menu, FileItem item, const QIcon &icon, const char *shortcutText,
                                   std::function<void()> run)
{
    QAction *action = menu->addAction(QString());
    action->setIcon(icon);
    action->setProperty(ShortcutTextProperty, QString::fromLatin1(shortcutText ? shortcutText : ""));
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_fileItems.insert(item, action);
    return action;
}

// Makes all menus once, without translated texts, so that a change of language only has to run
// translateTexts() again. The order in which menus are added also decides who gets an access key
// first.
void ReportWindow::buildMenus()
{
    using C = EditorCommand;
    using P = EditorMenuPictures::Index;
    QMenuBar *bar = menuBar();
    // The bar has to be inside the window on every platform, since its height is counted in the
    // minimum size.
    bar->setNativeMenuBar(false);
    auto addMenu = [&](Menu which) {
        auto *menu = new QMenu(bar);
        bar->addMenu(menu);
        m_menus.insert(which, menu);
        // Items are brought up to date when a menu of the bar opens, not after each edit. Submenus
        // have no such connection; their items are handled with the menu that holds them.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { prepareMenu(menu); });
        return menu;
    };
    QMenu *file = addMenu(Menu::File);
    addFileItem(file, FileItem::Save, ReportPictures::menu(ReportPictures::Save), "Ctrl+S", [this] { save(); });
    addFileItem(file, FileItem::SaveAs, QIcon(), nullptr, [this] { saveAs(); });
    file->addSeparator();
    addFileItem(file, FileItem::PageSetup, ReportPictures::menu(ReportPictures::PageSetup), nullptr, [this] { showPageSetup(); });
    addFileItem(file, FileItem::PrintPreview, ReportPictures::menu(ReportPictures::PrintPreview), nullptr, [this] { showPreview(); });
    addFileItem(file, FileItem::Print, ReportPictures::menu(ReportPictures::Print), "Ctrl+P", [this] { print(); });
    file->addSeparator();
    addFileItem(file, FileItem::Close, ReportPictures::menu(ReportPictures::Close), nullptr, [this] { close(); });

    QMenu *edit = addMenu(Menu::Edit);
    addCommandItem(edit, C::Undo, P::Undo, "Ctrl+Z");
    edit->addSeparator();
    addCommandItem(edit, C::Cut, P::Cut, "Ctrl+X");
    addCommandItem(edit, C::Copy, P::Copy, "Ctrl+C");
    addCommandItem(edit, C::Paste, P::Paste, "Ctrl+V");
    addCommandItem(edit, C::SelectAll, -1, "Ctrl+A");
    // The items must have been added before this loop, as it looks them up by command.
    for (C c : {C::Undo, C::Cut, C::Copy, C::Paste, C::SelectAll})
        MenuStyle::setDisabledLook(m_commandItems.value(c));

    QMenu *insert = addMenu(Menu::Insert);
    addCommandItem(insert, C::InsertPicture, P::Picture);
    addCommandItem(insert, C::InsertHyperlink, P::Hyperlink);
    addCommandItem(insert, C::InsertHorizontalLine, P::HorizontalLine);
    insert->addSeparator();
    addCommandItem(insert, C::InsertDateAndTime, P::DateAndTime);
    addCommandItem(insert, C::InsertDate, P::Date);
    addCommandItem(insert, C::InsertTime, P::Time);

    QMenu *format = addMenu(Menu::Format);
    addCommandItem(format, C::Font, P::Font);
    format->addSeparator();
    // Bullets and Numbering keep their captions in every language.
    m_bullets = format->addAction(QIcon(ToolbarPictures::picture(ToolbarPictures::Bullets)), QString());
    // Neither this item nor Numbering goes into m_commandItems, so translateTexts() leaves the
    // caption alone and prepareMenu() the enabled state.
    m_bullets->setProperty(ShortcutTextProperty, QString());
    setItemCaption(m_bullets, QStringLiteral("Bullets"));
    connect(m_bullets, &QAction::triggered, this, [this] { m_editor->commands()->run(EditorCommand::Bullets); });
    m_numbering = format->addAction(QIcon(ToolbarPictures::picture(ToolbarPictures::Numbering)), QString());
    m_numbering->setProperty(ShortcutTextProperty, QString());
    setItemCaption(m_numbering, QStringLiteral("Numbering"));
    connect(m_numbering, &QAction::triggered, this, [this] { m_editor->commands()->run(EditorCommand::Numbering); });

    QMenu *table = addMenu(Menu::Table);
    addCommandItem(table, C::InsertTable, P::InsertTable);
    table->addSeparator();
    // The order of calls is a rule: translateTexts() finds the caption of each submenu by its
    // position in m_submenuItems, here insert, delete, split, alignment. A new submenu needs an
    // entry at the same position in `submenuSources`.
    auto submenu = [&](QMenu *parent) {
        auto *menu = new QMenu(parent);
        parent->addMenu(menu);
        menu->menuAction()->setProperty(ShortcutTextProperty, QString());
        m_submenuItems.append(menu->menuAction());
        return menu;
    };
    QMenu *tableInsert = submenu(table);
    addCommandItem(tableInsert, C::InsertRow, P::InsertRow);
    addCommandItem(tableInsert, C::InsertColumn, P::InsertColumn);
    QMenu *tableDelete = submenu(table);
    addCommandItem(tableDelete, C::DeleteRows, P::DeleteRows);
    addCommandItem(tableDelete, C::DeleteColumns, P::DeleteColumns);
    table->addSeparator();
    addCommandItem(table, C::MergeCells, P::MergeCells);
    QMenu *split = submenu(table);
    addCommandItem(split, C::SplitVertically, P::SplitVertically);
    addCommandItem(split, C::SplitHorizontally, P::SplitHorizontally);
    QMenu *alignment = submenu(table);
    addCommandItem(alignment, C::CellAlignTop, P::CellTop);
    addCommandItem(alignment, C::CellAlignMiddle, P::CellMiddle);
    addCommandItem(alignment, C::CellAlignBottom, P::CellBottom);
    addCommandItem(table, C::CellColor, P::CellColor);
    table->addSeparator();
    addCommandItem(table, C::TableProperties, P::TableProperties);
    for (C c : {C::InsertRow, C::InsertColumn, C::DeleteRows, C::DeleteColumns, C::MergeCells, C::SplitVertically,
                C::SplitHorizontally, C::CellAlignTop, C::CellAlignMiddle, C::CellAlignBottom, C::CellColor,
                C::TableProperties})
        MenuStyle::setDisabledLook(m_commandItems.value(c));

    QMenu *tools = addMenu(Menu::Tools);
    addCommandItem(tools, C::SpellCheck, P::SpellCheck, "F7");
    addCommandItem(tools, C::Thesaurus, P::Thesaurus, "Shift+F7");
    // Qt turns the check mark over by itself on a click, before the command runs; prepareMenu()
    // sets it again from the spelling service at the next opening. Without a service it starts
    // unchecked.
    addCommandItem(tools, C::AutomaticSpellCheck, -1)->setCheckable(true);
    if (SpellingService *spelling = SpellingService::active())
        m_commandItems.value(C::AutomaticSpellCheck)->setChecked(spelling->automaticSpellChecking());
}

// Runs just before a menu of the bar opens: gathers its items, sets which are enabled, then gives
// out the access keys.
void ReportWindow::prepareMenu(QMenu *menu)
{
    EditorCommands *commands = m_editor->commands();
    // The enabled states read below are those of this refresh, so it has to come first.
    commands->refresh();
    const QList<QAction *> actions = [menu] {
        QList<QAction *> all;
        // Walks the menu level by level. Opening Table thus also reaches Insert Row inside its
        // submenu, before that submenu is opened.
        QList<QMenu *> pending{menu};
        while (!pending.isEmpty()) {
            QMenu *m = pending.takeFirst();
            for (QAction *a : m->actions()) {
                all.append(a);
                if (a->menu())
                    pending.append(a->menu());
            }
        }
        return all;
    }();
    for (auto it = m_commandItems.cbegin(); it != m_commandItems.cend(); ++it) {
        if (!actions.contains(it.value()))
            continue;
        const EditorCommand command = it.key();
        // Insert Table stays enabled whatever the command says of itself. In view mode Undo, Cut
        // and Paste are then switched off over the command's own answer, while Copy and Select All
        // keep theirs; the menus with the other editing commands are hidden.
        bool enabled = command == EditorCommand::InsertTable || commands->isEnabled(command);
        if (m_viewMode && (command == EditorCommand::Undo || command == EditorCommand::Cut || command == EditorCommand::Paste))
            enabled = false;
        it.value()->setEnabled(enabled);
    }
    // The setting belongs to the spelling service and may have changed since the menu was last
    // open.
    if (menu == m_menus.value(Menu::Tools)) {
        if (SpellingService *spelling = SpellingService::active())
            m_commandItems.value(EditorCommand::AutomaticSpellCheck)->setChecked(spelling->automaticSpellChecking());
    }
    // setItemCaption() writes texts without access keys, so they are given at each opening and
    // follow a change of language.
    assignAccessKeys(menu);
}

QTextDocument *ReportWindow::document() const
{
    return m_editor->document();
}

// Empties the window for a new report and returns the cursor to build it with. finishReport() must
// follow, since undo is off and the page size may be unset until then.
QTextCursor ReportWindow::beginReport()
{
    m_editor->load(QByteArray());
    // Building a report is no edit the user could undo.
    document()->setUndoRedoEnabled(false);
    // The caret stays at the start while the report goes in after it: left at the end, it would
    // have the whole report laid out for it at once.
    QTextCursor caret(document());
    caret.setKeepPositionOnInsert(true);
    m_editor->activeView()->setTextCursor(caret);
    // A hidden window lays nothing out before it shows: its view's width is not known yet, and a
    // report that is one long table would be laid out whole for each width it passed through.
    m_pageSizeWhenShown.reset();
    if (!isVisible()) {
        // The null size also serves as a mark: finishReport() takes a page size that is still null
        // to mean that the view has not laid the report out. For a visible window nothing is
        // stored and that step is skipped.
        m_pageSizeWhenShown = document()->pageSize();
        document()->setPageSize(QSizeF(0, 0));
    }
    // This is a second cursor, apart from the view's caret: it moves on with each insertion while
    // the caret stays at the start.
    return QTextCursor(document());
}

// Ends what beginReport() began. Undo comes back only now, so the user's first undo can't take
// away parts of the report.
void ReportWindow::finishReport()
{
    RichTextView *view = m_editor->activeView();
    document()->setUndoRedoEnabled(true);
    // A caret of its own, at the start where the build kept it, that moves on with typing.
    view->setTextCursor(QTextCursor(document()));
    setViewMode(true);
    // Comes after the build, which marked the document as changed. With the file name cleared too,
    // the report counts as new, and save() will ask for a name.
    document()->setModified(false);
    m_fileName.clear();
    showFileName();
    show();
    // Tested after show(), because showing may already have made the view set a page size; then
    // nothing is left to do.
    if (m_pageSizeWhenShown && document()->pageSize().isNull()) {
        // The view lays the report out at its width, as it does on showing (see RichTextView).
        QResizeEvent resize(view->viewport()->size(), QSize());
        // sendEvent() delivers at once, so the page size can be tested on the next line. If the
        // view still set none, the size from before the build is put back, as a null size would
        // leave the report without a page width.
        QCoreApplication::sendEvent(view->viewport(), &resize);
        if (document()->pageSize().isNull())
            document()->setPageSize(*m_pageSizeWhenShown);
    }
    m_pageSizeWhenShown.reset();
    // The window may have been open already, behind others, when the report was built anew.
    raise();
    activateWindow();
}

// The flag is passed in so that text added now gets the same heading look that translateTexts()
// gives to a report already there.
QTextCharFormat ReportWindow::textStyle(int number) const
{
    return ReportStyles::textStyle(number, m_boldOnlyHeadings);
}

QTextBlockFormat ReportWindow::paragraphStyle(int number) const
{
    return ReportStyles::paragraphStyle(number);
}

// Switches between reading and editing. The member is set first, because the conditions given to
// the spelling commands read it when the commands are refreshed at the end.
void ReportWindow::setViewMode(bool view)
{
    m_viewMode = view;
    RichTextView *editorView = m_editor->activeView();
    editorView->setReadOnly(view);
    // While reading, a plain click opens a link; while editing, a click has to place the caret,
    // and the hint text asks for Ctrl with it.
    editorView->setPlainClickFollowsLinks(view);
    // A menu is taken off the bar through its action; the visibility of the QMenu itself is that
    // of the opened popup.
    for (Menu menu : {Menu::Insert, Menu::Format, Menu::Table, Menu::Tools})
        m_menus.value(menu)->menuAction()->setVisible(!view);
    for (EditorCommand command : {EditorCommand::Undo, EditorCommand::Cut, EditorCommand::Paste})
        m_commandItems.value(command)->setEnabled(!view);
    for (const EditingTool &t : EditingTools)
        m_tools.value(t.tool)->setVisible(!view);
    if (m_ruler)
        m_ruler->setVisible(!view);
    // Latched means editing, the opposite of `view`.
    m_tools.value(Tool::EditMode)->setLatched(!view);
    // A page switch drops the live spelling marks.
    if (view)
        m_editor->setPage(RichTextEditor::Page::Description);
    m_editor->commands()->refresh();
}

// Sets every text from its source and never from what is shown, so it can be run again after a
// change of language. Captions of the bar are only collected at first; the titles are set once all
// are known, because their access keys depend on one another.
void ReportWindow::translateTexts()
{
    setWindowTitle(uiText("Ambrell - print preview window", "Ambrell - print preview"));
    auto barCaption = [](QMenu *menu, const QString &caption) { menu->setProperty("barCaption", caption); };
    barCaption(m_menus.value(Menu::File), uiText("Menu item File", "File"));
    const QString saveText = uiText("Save", "Save");
    setItemCaption(m_fileItems.value(FileItem::Save), saveText);
    m_tools.value(Tool::Save)->setHint(saveText);
    setItemCaption(m_fileItems.value(FileItem::SaveAs), uiText("Save As", "Save As..."));
    setItemCaption(m_fileItems.value(FileItem::Close), uiText("Close Button", "Close"));
    barCaption(m_menus.value(Menu::Edit), uiText("Menu Edit", "Edit"));
    barCaption(m_menus.value(Menu::Format), uiText("Menu Format", "Format"));
    barCaption(m_menus.value(Menu::Tools), uiText("Menu item Tools", "Tools"));

    // The File menu's print items are their pictures' hints with "...", built afresh each time.
    const QString printHint = uiText("Print", "Print");
    m_tools.value(Tool::Print)->setHint(printHint);
    setItemCaption(m_fileItems.value(FileItem::Print), printHint + QStringLiteral("..."));
    const QString previewHint = uiText("Print preview button", "Print preview");
    m_tools.value(Tool::PrintPreview)->setHint(previewHint);
    setItemCaption(m_fileItems.value(FileItem::PrintPreview), previewHint + QStringLiteral("..."));
    const QString setupHint = uiText("Page setup button", "Page setup");
    m_tools.value(Tool::PageSetup)->setHint(setupHint);
    setItemCaption(m_fileItems.value(FileItem::PageSetup), setupHint + QStringLiteral("..."));
    m_tools.value(Tool::EditMode)->setHint(uiText("Edit mode button", "Edit mode"));
    for (const EditingTool &t : EditingTools)
        m_tools.value(t.tool)->setHint(RichTextToolbar::hintText(t.command));

    // The editor's context menu is the source; the main menu copies its captions.
    m_editor->translateTexts();
    EditorMenu *context = m_editor->contextMenu();
    // This has to follow the editor's own translation, or the main menu would copy the captions of
    // the language before.
    for (auto it = m_commandItems.cbegin(); it != m_commandItems.cend(); ++it)
        setItemCaption(it.value(), captionOf(context->action(it.key())));
    // These two have no text of their own: they take the captions of the context menu's submenus
    // that hold Insert Picture and Insert Table.
    barCaption(m_menus.value(Menu::Insert), captionOf(context->submenuOf(EditorCommand::InsertPicture)->menuAction()));
    barCaption(m_menus.value(Menu::Table), captionOf(context->submenuOf(EditorCommand::InsertTable)->menuAction()));
    // Each bar menu opens by Alt and the first letter of its caption not taken by a menu before it.
    QSet<QChar> taken;
    // Goes through the bar from left to right. With the captions File, Edit, Insert, Format, Table
    // and Tools the keys are f, e, i, o, t and l: Format finds f taken, and Tools finds t and o
    // taken. Case is ignored, and a caption with no letter or digit left keeps -1, which means no
    // key.
    for (QAction *action : menuBar()->actions()) {
        QMenu *menu = action->menu();
        if (!menu)
            continue;
        const QString caption = menu->property("barCaption").toString();
        int key = -1;
        for (int i = 0; i < caption.size() && key < 0; ++i) {
            if (caption.at(i).isLetterOrNumber() && !taken.contains(caption.at(i).toLower())) {
                key = i;
                taken.insert(caption.at(i).toLower());
            }
        }
        menu->setTitle(captionWithAccessKey(caption, key));
    }
    // One command from each submenu, in the order buildMenus() made them. The loop runs over
    // m_submenuItems, so this list must be at least as long.
    const EditorCommand submenuSources[] = {EditorCommand::InsertRow, EditorCommand::DeleteRows,
                                            EditorCommand::SplitVertically, EditorCommand::CellAlignTop};
    for (int i = 0; i < m_submenuItems.size(); ++i)
        setItemCaption(m_submenuItems.at(i), captionOf(context->submenuOf(submenuSources[i])->menuAction()));
    m_viewMenu->translateTexts();
    m_linkHint = uiText("Hyperlink Hint", "CTRL + Click to follow link");

    // With no language file loaded the headings keep the look they have.
    if (activeTextSource()) {
        const bool boldOnly = activeLanguageFileName() == QLatin1String("Arabic.ln");
        // Headings already in the report are restyled only when the look really changes, that is
        // on a switch to or from the Arabic file.
        if (boldOnly != m_boldOnlyHeadings) {
            m_boldOnlyHeadings = boldOnly;
            ReportStyles::setBoldOnlyHeadings(document(), boldOnly);
        }
    }
}

// F7 and Shift+F7 are not set up with addKey(): a window shortcut would take the key before the
// view saw it. Here they arrive only when the focused control has left them unused.
void ReportWindow::keyPressEvent(QKeyEvent *event)
{
    // The report's own keys act in the view; these reach the window from its other controls.
    if (event->key() == Qt::Key_F7 && event->modifiers() == Qt::NoModifier)
        m_editor->commands()->run(EditorCommand::SpellCheck);
    else if (event->key() == Qt::Key_F7 && event->modifiers() == Qt::ShiftModifier)
        m_editor->commands()->run(EditorCommand::Thesaurus);
    else
        QMainWindow::keyPressEvent(event);
}

// Returning true ends the event, so the editor's own context menu doesn't open over the read-only
// one. In edit mode the event goes on and the editor's menu appears.
bool ReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && m_viewMode) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        showViewMenu(menuEvent->globalPos());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReportWindow::showViewMenu(const QPoint &globalPosition)
{
    m_viewMenu->popup(globalPosition);
}

// The folder of the file saved last in this report comes first, so that Save As opens beside it.
// Otherwise it is the user's Reports folder, or the home folder when there is no context to ask
// for paths.
QString ReportWindow::startFolder() const
{
    if (!m_fileName.isEmpty())
        return QFileInfo(m_fileName).absolutePath();
    if (!m_context)
        return QDir::homePath();
    return m_context->paths().ensureUserSubdir(QStringLiteral("Reports"));
}

// Asks for a name until one is accepted or the choice is cancelled. `chosenName` is written only
// when true is returned.
bool ReportWindow::chooseFile(const QString &startIn, QString *chosenName)
{
    QString folder = startIn;
    for (;;) {
        // Starts from the last choice, also one made in an earlier round of this loop, so a name
        // whose overwriting was refused is offered again.
        QString name = m_lastName;
        ReportFiles::Format format = m_lastFormat;
        bool chosen = false;
        {
            // The inner block ends the guard with the chooser, before the overwrite question is
            // asked.
            const MessageBoxUpGuard up;
            // A chooser that has been set takes the place of the file dialog; it receives the
            // suggested name and format and may change both.
            if (m_chooser) {
                chosen = m_chooser(this, folder, &name, &format);
            } else {
                QFileDialog dialog(this, QString(), folder);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                // The dialog can't ask about overwriting, because the name isn't final until
                // withExtension() has run; the question is asked below for the final name.
                dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
                const QStringList filters{QStringLiteral("RTF files (*.rtf)"), QStringLiteral("HTML files (*.htm)")};
                dialog.setNameFilters(filters);
                // The positions in `filters` carry the meaning: 0 is RTF and 1 is HTML, both here
                // and when the choice is read back.
                dialog.selectNameFilter(filters.at(format == ReportFiles::Format::Rtf ? 0 : 1));
                // Only the bare name is passed, so the dialog stays in `folder` even when the last
                // name came from elsewhere.
                if (!name.isEmpty())
                    dialog.selectFile(QFileInfo(name).fileName());
                chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
                if (chosen) {
                    name = dialog.selectedFiles().constFirst();
                    format = dialog.selectedNameFilter() == filters.at(1) ? ReportFiles::Format::Html
                                                                          : ReportFiles::Format::Rtf;
                }
            }
        }
        if (!chosen || name.isEmpty())
            return false;
        name = ReportFiles::withExtension(name, format);
        m_lastName = name;
        m_lastFormat = format;
        if (QFileInfo::exists(name)) {
            const QString question = fillPlaceholders(
                uiText("Overwrite file message", "File <%f> already exists.\n\rDo you want to replace it?"),
                {{QStringLiteral("<%f>"), QDir::toNativeSeparators(name)}});
            // Any answer but Yes, closing the box included, goes back to the chooser, now in the
            // folder of the refused file.
            if (askQuestion(this, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                folder = QFileInfo(name).absolutePath();
                continue;
            }
        }
        *chosenName = name;
        return true;
    }
}

// A report that has a name is written over its file without a question; only a nameless one asks
// for a name. False means cancelled or not written, and closeEvent() relies on that to keep the
// window open.
bool ReportWindow::save()
{
    QString name = m_fileName;
    if (name.isEmpty() && !chooseFile(startFolder(), &name))
        return false;
    return writeReport(name);
}

bool ReportWindow::saveAs()
{
    QString name;
    if (!chooseFile(startFolder(), &name))
        return false;
    return writeReport(name);
}

// The format comes from the name's extension, not from the last filter chosen. A name with no
// known extension returns false without a message; names from chooseFile() have been through
// withExtension().
bool ReportWindow::writeReport(const QString &name)
{
    ReportFiles::Format format;
    if (name.isEmpty() || !ReportFiles::formatOf(name, &format))
        return false;
    ReportFiles::Failure failure;
    // On failure the name and the modified state stay as they were, so a report that has a file is
    // still asked about on closing.
    if (!ReportFiles::save(*document(), name, format, &failure)) {
        showMessage(this, MessageKind::Warning,
                    fillPlaceholders(uiText("Save error message", "The file <%f> could not be saved."),
                                     {{QStringLiteral("<%f>"), QDir::toNativeSeparators(name)}})
                        + QLatin1Char('\n') + fileFaultText(failure.fault, failure.detail));
        return false;
    }
    // The report takes the name only once it is saved under it.
    m_fileName = name;
    document()->setModified(false);
    showFileName();
    return true;
}

void ReportWindow::showFileName()
{
    m_status->setText(QDir::toNativeSeparators(m_fileName));
}

// Date and time are taken from one reading of the clock, so they can't fall on two sides of
// midnight. The result is not needed, as ReportPrinting tells of failures itself.
void ReportWindow::print()
{
    const Moment now = m_context ? m_context->clock().now() : SystemClock().now();
    m_printing->print(this, *document(), m_printSettings, now.date(), now.time());
}

// Preview and page setup are done by the page hooks; until setServices() has given some, both
// commands do nothing.
void ReportWindow::showPreview()
{
    if (g_pageHooks)
        g_pageHooks->showPreview(*this);
}

void ReportWindow::showPageSetup()
{
    if (g_pageHooks)
        g_pageHooks->showPageSetup(*this);
}

// A missing help service and a page that couldn't be shown end in the same message.
void ReportWindow::showHelp()
{
    // The help failure message leaves `MessageBoxUp` alone here.
    if (!g_help || !g_help->showContext(ReportHelpContext))
        showMessage(this, MessageKind::Warning, uiText("Error message Help file", "Cannot open file."), false);
}

// Only a report that has a file is asked about; one never saved closes without a question, even
// when edited.
void ReportWindow::closeEvent(QCloseEvent *event)
{
    if (document()->isModified() && !m_fileName.isEmpty()) {
        const auto answer = askQuestion(this, uiText("The file was modified message", "The file was modified. Save changes?"),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes closes the window only if the save succeeded and left nothing modified. A cancelled
        // or failed save keeps it open, so no edit is lost.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && (!save() || document()->isModified()))) {
            event->ignore();
            return;
        }
    }
    // Reached only when the window really closes. Settings that can't be written are reported but
    // don't hold it open.
    if (m_context && !m_printSettings.write(m_context->settings()))
        showMessage(this, MessageKind::Warning, m_context->settings().errorText());
    // The object lives on for a moment after closing, so it leaves the registry now; otherwise
    // create() could hand out a window about to be deleted.
    if (ReportWindowRegistry::current() == this)
        ReportWindowRegistry::setCurrent(nullptr);
    event->accept();
}
