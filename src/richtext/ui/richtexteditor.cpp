/*
 * Keeps one text document shown in one or two views and ties toolbars, menus and dialogs to it.
 * User actions arrive as commands or as view signals; the command handlers act on activeView(),
 * which follows m_page. Edits come back through the document's contentsChange, which emits
 * changed() unless m_quiet is above zero, as it is while load() and applyDefaultFont() work.
 * Panes, views and toolbars sit in the host's widgets and may go before the editor, so QPointers
 * hold them and turn null. Stored bytes come in through load() and leave through store() or
 * storeChecked(), which refuses a document over a limit.
 */
#include "richtext/ui/richtexteditor.h"

#include "richtext/documentdrop.h"
#include "richtext/hyperlinks.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/defaultfont.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/editorspelling.h"
#include "richtext/ui/findcommand.h"
#include "richtext/ui/hyperlinkdialog.h"
#include "richtext/ui/insertcommands.h"
#include "richtext/ui/richtextformatting.h"
#include "richtext/ui/richtexthost.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/spellingservice.h"
#include "shell/messageboxflag.h"
#include "richtext/ui/tablecommands.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

RichTextEditor::RichTextEditor(Layout layout, RichTextHost *host, const Options *options, QWidget *parent,
                               int compactToolbarOffset)
    : QObject(parent), m_layout(layout), m_host(host), m_options(options)
{
    // The order of construction matters: menus and toolbars take m_commands, and makeView() uses
    // both m_document and m_contextMenu, so these exist before the first view is made.
    m_document = new QTextDocument(this);
    RichText::prepareDocument(m_document);
    m_document->setUndoRedoEnabled(true);
    m_commands = new EditorCommands(this);
    m_contextMenu = new EditorMenu(EditorMenu::Kind::Context, m_commands, parent);
    m_rulerMenu = new EditorMenu(EditorMenu::Kind::Ruler, m_commands, parent);

    // A pane starts hidden and without margins or spacing, so that the toolbar, ruler slot and
    // view fill it edge to edge once the host shows it.
    auto pane = [parent] {
        auto *widget = new QWidget(parent);
        widget->hide();
        auto *box = new QVBoxLayout(widget);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        return widget;
    };
    if (layout == Layout::TwoPage) {
        m_generalPane = pane();
        m_generalPane->setObjectName(QStringLiteral("richTextGeneralPane"));
        m_compactToolbar = new RichTextToolbar(RichTextToolbar::Kind::Compact, m_commands, m_generalPane,
                                               compactToolbarOffset);
        m_generalView = makeView(m_generalPane);
        m_generalPane->layout()->addWidget(m_compactToolbar);
        m_generalPane->layout()->addWidget(m_generalView);
    }
    if (layout == Layout::Bare) {
        // The host places the report row and the ruler slot in its own bars.
        m_fullToolbar = new RichTextToolbar(RichTextToolbar::Kind::Report, m_commands, parent);
        // Without a pane around them, the report row and the ruler slot are hidden one by one. The
        // report row takes the place of the full toolbar in m_fullToolbar, so TabPrev and
        // ownsEnter() test its font boxes for null before using them.
        m_fullToolbar->hide();
        m_rulerSlot = new QWidget(parent);
        m_rulerSlot->setObjectName(QStringLiteral("rulerSlot"));
        m_rulerSlot->hide();
        auto *rulerBox = new QVBoxLayout(m_rulerSlot);
        rulerBox->setContentsMargins(0, 0, 0, 0);
        m_descriptionView = makeView(parent);
    } else {
        m_descriptionPane = pane();
        m_descriptionPane->setObjectName(QStringLiteral("richTextDescriptionPane"));
        m_fullToolbar = new RichTextToolbar(RichTextToolbar::Kind::Full, m_commands, m_descriptionPane);
        m_rulerSlot = new QWidget(m_descriptionPane);
        m_rulerSlot->setObjectName(QStringLiteral("rulerSlot"));
        auto *rulerBox = new QVBoxLayout(m_rulerSlot);
        rulerBox->setContentsMargins(0, 0, 0, 0);
        m_descriptionView = makeView(m_descriptionPane);
        m_descriptionPane->layout()->addWidget(m_fullToolbar);
        m_descriptionPane->layout()->addWidget(m_rulerSlot);
        m_descriptionPane->layout()->addWidget(m_descriptionView);
    }
    // Edits through either view, undo and redo all change the one document.
    connect(m_document, &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        // m_quiet is a count, not a flag, so quiet scopes can nest: a load inside another scope
        // raises it from 1 to 2 and back to 1, and changed() stays silent until the outer scope
        // ends. A change of format alone reports equal removed and added counts, and so passes as
        // an edit too.
        if (!m_quiet && (removed || added))
            emit changed();
    });
    // The handlers reach the views through activeView() without a null test, so registration waits
    // until the views exist.
    registerBuiltInCommands();
    m_formatting = new RichTextFormatting(this);
    new TableCommands(this);
    new InsertCommands(this);
    new FindCommand(this);
    // Without an active service m_spelling stays null, which load() and openContextMenu() test
    // for.
    if (SpellingService *spelling = SpellingService::active())
        m_spelling = new EditorSpelling(this, spelling);
    // Comes last, when the built-in commands and the command objects made above are all in place.
    m_commands->refresh();
}

RichTextEditor::~RichTextEditor()
{
    // Its marks go while the editor can still keep that quiet.
    delete m_spelling;
    // The views may outlive the editor inside the host; they must not keep the document.
    for (RichTextView *v : {m_generalView.data(), m_descriptionView.data()})
        if (v)
            v->setDocument(nullptr);
    // The document is a child of the editor and would be deleted with it at once. Taking the
    // parent away first leaves the unique_ptr as the sole owner; otherwise the document would be
    // deleted twice. The views have let go of it by now.
    if (m_dropInSteps) {
        m_document->setParent(nullptr);
        DocumentDrop::deleteLater(std::unique_ptr<QTextDocument>(m_document));
    }
}

RichTextView *RichTextEditor::makeView(QWidget *parent)
{
    auto *view = new RichTextView(parent);
    // Each view shows m_document itself, not a copy, so text typed on one page is there on the
    // other and both share one undo history.
    view->shareDocument(m_document);
    view->addActions(m_contextMenu->shortcutActions());
    connect(view, &RichTextView::focusEntered, this, [this] { m_richTextFocused = true; });
    connect(view, &RichTextView::focusLeft, this, [this] { m_richTextFocused = false; });
    connect(view, &RichTextView::tabPrevRequested, this, [this] { m_commands->run(EditorCommand::TabPrev); });
    connect(view, &RichTextView::tabNextRequested, this, [this] { m_commands->run(EditorCommand::TabNext); });
    connect(view, &RichTextView::pictureRefused, this, &RichTextEditor::showPictureRefused);
    connect(view, &RichTextView::pasteCut, this, [this] {
        showMessage(dialogParent(), MessageKind::Warning,
                    uiText("Paste Too Large",
                           "The pasted content was too large to be kept as it was. It was inserted as plain "
                           "text, shortened to what the record can hold."));
    });
    connect(view, &RichTextView::picturesLeftOut, this, [this] {
        showMessage(dialogParent(), MessageKind::Information,
                    uiText("Pasted Pictures Left Out",
                           "The pasted text shows pictures from the web or from files. Only pictures held in "
                           "the pasted data itself are inserted, so these were left out. To keep one, save it "
                           "and insert it as a picture."));
    });
    // The host and its context are looked up at the moment of the click, so a context that comes
    // later still works. Without one the click does nothing.
    connect(view, &RichTextView::linkActivated, this, [this](const QString &target, const QString &shownText) {
        if (AppContext *context = m_host ? m_host->appContext() : nullptr)
            context->hooks().links().followLink(target, shownText);
    });
    view->setLinkHint(uiText("Hyperlink Hint", "CTRL + Click to follow link"));
    // A scroll area reports this position in the coordinates of its viewport, not of the widget,
    // hence the mapping through the viewport.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint &pos) { openContextMenu(view, view->viewport()->mapToGlobal(pos)); });
    return view;
}

void RichTextEditor::registerBuiltInCommands()
{
    using C = EditorCommand;
    // Asked anew each time a command runs, since the active view changes with the page. Copy and
    // Select All do without it, as they leave the text alone.
    auto editable = [this] { return !activeView()->isReadOnly(); };
    m_commands->setHandler(C::Undo, [this, editable] {
        if (editable())
            activeView()->undo();
    });
    m_commands->setHandler(C::Cut, [this, editable] {
        if (editable())
            activeView()->cut();
    });
    m_commands->setHandler(C::Copy, [this] { activeView()->copy(); });
    m_commands->setHandler(C::Paste, [this, editable] {
        if (editable())
            activeView()->paste();
    });
    m_commands->setHandler(C::SelectAll, [this] {
        activeView()->selectAll();
        activeView()->viewport()->update();
    });
    m_commands->setHandler(C::InsertHyperlink, [this] { editHyperlink(); }, editable);
    // Going back from the General page leads to the host's control before the editor. Elsewhere it
    // leads to the font name box when the toolbar has one, and otherwise to that same host
    // control. With no target the focus stays where it is.
    m_commands->setHandler(C::TabPrev, [this] {
        QWidget *target = nullptr;
        if (m_layout == Layout::TwoPage && m_page == Page::General)
            target = m_host ? m_host->controlBeforeEditor() : nullptr;
        else if (m_fullToolbar && m_fullToolbar->fontNameBox())
            target = m_fullToolbar->fontNameBox();
        else if (m_host)
            target = m_host->controlBeforeEditor();
        if (target)
            target->setFocus(Qt::BacktabFocusReason);
    });
    m_commands->setHandler(C::TabNext, [this] {
        if (QWidget *ok = m_host ? m_host->okButton() : nullptr)
            ok->setFocus(Qt::TabFocusReason);
    });
}

// The result can be null, since a view destroyed together with the host's widgets clears its
// QPointer.
RichTextView *RichTextEditor::view(Page page) const
{
    if (m_layout == Layout::TwoPage && page == Page::General)
        return m_generalView;
    return m_descriptionView;
}

RichTextView *RichTextEditor::activeView() const
{
    return view(m_page);
}

bool RichTextEditor::load(const QByteArray &bytes)
{
    // Lives until the function returns, so filling the document, resetting the cursors and
    // restoring the page size all stay quiet.
    QuietScope quiet(this);
    // Told before the old text is replaced.
    if (m_spelling)
        m_spelling->documentLoading();
    // The views' cursors are carried to the end by the insertions, and leaving the end asks for
    // its place: with a null page size nothing is laid out for that. Restored afterwards, the
    // layout starts over lazily and lays out what is shown first. While no view is shown it stays
    // null: the first view shown lays the document out at its own width, and a hidden view's
    // narrow one would cost a layout more, seconds for a paragraph of a million letters.
    const QSizeF pageSize = m_document->pageSize();
    m_document->setPageSize(QSizeF(0, 0));
    // Damaged bytes load as the reader gives them (plain text or nothing).
    const RichText::LoadResult result = RichText::loadDocument(bytes, m_document);
    m_document->setModified(false);
    // A new cursor stands at position 0. The cursors are moved there while the page size is still
    // null, because leaving the end after it is restored would force the layout of the whole text.
    for (RichTextView *v : {m_generalView.data(), m_descriptionView.data()})
        if (v)
            v->setTextCursor(QTextCursor(m_document));
    const auto shown = [](const RichTextView *v) { return v && v->isVisible(); };
    if (shown(m_generalView) || shown(m_descriptionView))
        m_document->setPageSize(pageSize);
    // The damage goes into the return value alone: no message is shown here, and the text that
    // could be read is already in the views.
    return !RichText::loadedDamaged(bytes, result);
}

QByteArray RichTextEditor::store() const
{
    return RichText::saveDocument(m_document);
}

// Unlike store(), this asks the writer which limit was passed. Bytes written from a document over
// a limit are dropped, so a caller that gets a value can keep it.
std::optional<QByteArray> RichTextEditor::storeChecked()
{
    RichText::StoredLimit exceeded = RichText::StoredLimit::None;
    QByteArray bytes = RichText::saveDocument(m_document, &exceeded);
    if (exceeded == RichText::StoredLimit::None)
        return bytes;
    showMessage(dialogParent(), MessageKind::Warning,
                fillPlaceholders(uiText("Text Too Large To Save",
                                        "The text cannot be saved: <%v1>. Please shorten it, then save again."),
                                 {{QStringLiteral("<%v1>"), limitText(exceeded)}}));
    return std::nullopt;
}

// Each text is a clause that storeChecked() puts into its sentence: Depth gives "The text cannot
// be saved: it has more than 16 tables inside one another." The numbers are written out in the
// texts, so a changed limit needs its text changed as well.
QString RichTextEditor::limitText(RichText::StoredLimit limit)
{
    using L = RichText::StoredLimit;
    switch (limit) {
    case L::TextLength: return uiText("Limit Text Length", "it holds more than 32 million characters");
    case L::Depth: return uiText("Limit Table Depth", "it has more than 16 tables inside one another");
    case L::TableCells: return uiText("Limit Table Cells", "a table has more than 100,000 cells");
    case L::Cells: return uiText("Limit All Cells", "its tables have more than 250,000 cells together");
    case L::Formats: return uiText("Limit Formats", "it uses more than 100,000 different formats");
    case L::Pictures: return uiText("Limit Pictures", "it holds more than 10,000 pictures");
    case L::PictureBytes: return uiText("Limit Picture Size", "a picture is larger than 64 MB");
    case L::None: break;
    }
    return {};
}

void RichTextEditor::showStarted()
{
    applyDefaultFont();
    setPage(Page::General);
    // Cleared last, because in a layout with one view setPage() can focus that view, whose
    // focusEntered sets the flag.
    m_richTextFocused = false;
}

void RichTextEditor::applyDefaultFont()
{
    // Text that is already there keeps its own fonts; the step is for documents without any.
    if (RichText::documentHasText(m_document))
        return;
    const QTextCharFormat format = RichText::defaultFontFormat(m_options ? m_options->defaultFont : FontSetting{});
    QuietScope quiet(this);
    const bool undo = m_document->isUndoRedoEnabled();
    // Keeps the font step out of the undo history, so the first Undo cannot take the default font
    // away. Switching undo off also clears the history that was there.
    m_document->setUndoRedoEnabled(false);
    // Empty paragraphs take the font as their own, so a click into them keeps it; the caret of
    // every view takes it for what is typed next to a picture.
    for (auto it = m_document->rootFrame()->begin(); !it.atEnd(); ++it) {
        // The iterator also stops at child frames such as tables, where currentBlock() is invalid;
        // those are passed over. A block's length counts its paragraph separator, so an empty
        // paragraph has length 1 and "ab" has 3.
        const QTextBlock block = it.currentBlock();
        if (block.isValid() && block.length() == 1)
            QTextCursor(block).mergeBlockCharFormat(format);
    }
    for (RichTextView *v : {m_generalView.data(), m_descriptionView.data()}) {
        if (!v)
            continue;
        // Next to a picture the caret's format is the picture's; text takes none of that.
        QTextCharFormat caret = v->currentCharFormat();
        if (caret.objectType() != QTextFormat::NoObject || caret.isImageFormat())
            caret = RichText::standardTextStyle(RichText::NormalText);
        // Merged after the reset above, so the default font wins over the font of the standard
        // style.
        caret.merge(format);
        v->setCurrentCharFormat(caret);
    }
    m_document->setUndoRedoEnabled(undo);
    // Merging the formats marked the document as modified; clearing that keeps a record that was
    // merely opened from looking edited.
    m_document->setModified(false);
}

// The focus moves only to a view that is already visible, so a host that wants it in the
// description shows the pane before calling this. pageChanged() is emitted on every call, also
// when the page stays the same.
void RichTextEditor::setPage(Page page)
{
    // Layouts with one view know just the Description page, so showStarted(), which asks for
    // General, ends up on Description there, and page() and the signal say so.
    if (m_layout != Layout::TwoPage)
        page = Page::Description;
    m_page = page;
    // The General page's focus goes to the host's own title field, which the host sets.
    if (page == Page::Description && m_descriptionView && m_descriptionView->isVisible())
        m_descriptionView->setFocus(Qt::OtherFocusReason);
    emit pageChanged(page);
}

// The focus may sit on a child, such as the line edit inside an editable size box, so descendants
// count as well as the widgets themselves. The font name box is not included: Enter there stays
// with OK.
bool RichTextEditor::ownsEnter(const QWidget *focusWidget) const
{
    if (!focusWidget)
        return false;
    for (const QWidget *w : {static_cast<const QWidget *>(m_generalView.data()),
                             static_cast<const QWidget *>(m_descriptionView.data())})
        if (w && (focusWidget == w || w->isAncestorOf(focusWidget)))
            return true;
    const QComboBox *size = m_fullToolbar ? m_fullToolbar->fontSizeBox() : nullptr;
    return size && (focusWidget == size || size->isAncestorOf(focusWidget));
}

void RichTextEditor::translateTexts()
{
    if (m_compactToolbar)
        m_compactToolbar->translateTexts();
    if (m_fullToolbar)
        m_fullToolbar->translateTexts();
    m_contextMenu->translateTexts();
    m_rulerMenu->translateTexts();
    // The same text and key as in makeView(), which sets the hint for the first time.
    const QString hint = uiText("Hyperlink Hint", "CTRL + Click to follow link");
    for (RichTextView *v : {m_generalView.data(), m_descriptionView.data()})
        if (v)
            v->setLinkHint(hint);
}

void RichTextEditor::editHyperlink()
{
    RichTextView *view = activeView();
    if (!view || view->isReadOnly())
        return;
    QTextCursor cursor = view->textCursor();
    const RichText::LinkEditStart start = RichText::startLinkEdit(cursor);
    // Puts the cursor, as startLinkEdit() left it, into the view, so the user sees behind the
    // dialog which text the link will apply to. The same cursor carries the edit afterwards.
    view->setTextCursor(cursor);
    AppContext *context = m_host ? m_host->appContext() : nullptr;
    // The record picker is handed over as a function, so the dialog needs to know nothing of the
    // host. Without a context it returns nothing, as if no record had been picked.
    HyperlinkDialog dialog(m_host ? m_host->helpService() : nullptr,
                           [context](QWidget *over) -> std::optional<PickedRecord> {
                               return context ? context->hooks().picker().pickRecord(over) : std::nullopt;
                           },
                           dialogParent());
    dialog.setLinkText(start.text);
    dialog.setLink(start.link);
    dialog.adjustSize();
    centreWindow(&dialog, dialogParent());
    int result;
    {
        // The inner block ends the guard as soon as the dialog closes, before the document is
        // edited.
        const MessageBoxUpGuard up;
        result = dialog.exec();
    }
    if (result != QDialog::Accepted)
        return;
    // The dialog is modal: the document is as it was when it opened.
    if (dialog.link().isEmpty())
        RichText::removeLink(cursor);
    else
        RichText::insertLink(cursor, dialog.linkText(), dialog.link(), start.onLink);
    // The edit moved this copy of the cursor; the view gets it back along with the focus, so
    // typing goes on at the link.
    view->setTextCursor(cursor);
    view->setFocus();
}

namespace {
// A right click outside an open context menu closes it and goes on to open the menu of the place
// clicked (the spelling menu on a marked word, else the edit menu), as it would with no menu up;
// without this the click only closes the menu.
class RightClickElsewhere : public QObject
{
public:
    using Reopen = std::function<void(RichTextView *, const QPoint &)>;
    // Made anew for each opening and owned by the menu. It goes when the menu hides, so filters do
    // not pile up on m_contextMenu, which is used again and again. deleteLater is needed because
    // the menu can be closed from inside eventFilter(), while this object is still running.
    RightClickElsewhere(QMenu *menu, RichTextView *view, Reopen reopen)
        : QObject(menu), m_view(view), m_reopen(std::move(reopen))
    {
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToHide, this, &QObject::deleteLater);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *menu = qobject_cast<QMenu *>(watched);
        if (!menu || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *press = static_cast<QMouseEvent *>(event);
        // An open popup also receives presses outside itself, in its own coordinates: on a menu
        // 200 wide, a press at x = 230 lies outside. Left clicks and presses inside return false
        // and take the menu's normal course.
        if (press->button() != Qt::RightButton || menu->rect().contains(press->position().toPoint()))
            return false;
        const QPoint global = press->globalPosition().toPoint();
        // Copies for the timer: closing the menu schedules this object's deletion, so the delayed
        // call must not reach back into its members.
        const QPointer<RichTextView> view = m_view;
        const Reopen reopen = m_reopen;
        menu->close();
        // A click outside the view's viewport just closes the menu. Inside it, the new menu waits
        // for the next turn of the event loop, after the old one has closed and this press is
        // dealt with; if the view goes first, the timer is dropped with it.
        if (view && view->isVisible() && view->viewport()->rect().contains(view->viewport()->mapFromGlobal(global)))
            QTimer::singleShot(0, view, [view, global, reopen] {
                if (view)
                    reopen(view, global);
            });
        // The press is used up: the menu it was meant for has been closed.
        return true;
    }

private:
    QPointer<RichTextView> m_view;
    Reopen m_reopen;
};
} // namespace

void RichTextEditor::openContextMenu(RichTextView *view, const QPoint &position)
{
    // The position is global, as popup() wants it, while the spelling side is asked in viewport
    // coordinates. A null answer means it has no menu for this place, and the edit menu opens.
    QMenu *menu = m_spelling ? m_spelling->preparePopup(view, view->viewport()->mapFromGlobal(position)) : nullptr;
    if (!menu)
        menu = m_contextMenu;
    // The second click comes back through this function, so it chooses between the two menus
    // afresh and gets a filter of its own.
    new RightClickElsewhere(menu, view, [this](RichTextView *at, const QPoint &global) { openContextMenu(at, global); });
    menu->popup(position);
}

// Falls back to the window of the active view when there is no host or the host has no window.
// Null is possible when that view is gone too.
QWidget *RichTextEditor::dialogParent() const
{
    if (m_host && m_host->hostWindow())
        return m_host->hostWindow();
    return activeView() ? activeView()->window() : nullptr;
}

// Both views report here through pictureRefused.
void RichTextEditor::showPictureRefused()
{
    showMessage(dialogParent(), MessageKind::Warning,
                uiText("Picture Too Large", "The picture is too large to be inserted."));
}
