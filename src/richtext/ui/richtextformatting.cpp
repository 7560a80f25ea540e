/*
 * Links the toolbars, the formatting commands and the ruler with the text at the caret, in both
 * directions. Commands and boxes change the document, character formats by way of apply(), and
 * followCaret() reads the resulting format back into the latches and boxes. m_toolbarUpdating
 * marks the time in which the boxes are being set from the text, so that their handlers do not
 * write back. An event filter on the views and the size box takes typed sizes and draws the word
 * bars over the text. The ruler has to exist before registerCommands() runs, as the tab commands
 * are registered only if it does.
 */
#include "richtext/ui/richtextformatting.h"

#include "controls/imagebutton.h"
#include "richtext/richdocument.h"
#include "richtext/ui/colorpalettepopup.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/ruler.h"
#include "shell/messageboxflag.h"
#include "shell/ui/optionswindow.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFontInfo>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

using RichText::ListKind;
using RichText::ParagraphAlignment;
using RichText::TabAlign;

namespace {
// Indexed by Flag, so the order must stay that of BoldFlag, ItalicFlag and UnderlineFlag.
constexpr EditorCommand FlagCommands[] = {EditorCommand::Bold, EditorCommand::Italic, EditorCommand::Underline};
// Indexed by the numeric value of ParagraphAlignment in showAlignment(), so the order must follow
// that enum and not the order of the buttons on the screen.
constexpr EditorCommand AlignmentCommands[] = {EditorCommand::AlignLeft, EditorCommand::AlignRight,
                                               EditorCommand::Center, EditorCommand::Justify};

// Walks the blocks until the first one that carries the property. The result is cached in
// m_hasWordBars, so painting a document without bars costs one test of a flag.
bool documentHasWordBars(const QTextDocument *document)
{
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().hasProperty(RichText::WordBarTabs))
            return true;
    return false;
}
} // namespace

RichTextFormatting::RichTextFormatting(RichTextEditor *editor)
    : QObject(editor), m_editor(editor), m_commands(editor->commands())
{
    if (editor->rulerSlot() && fullView()) {
        m_ruler = new Ruler(fullView(), editor->rulerSlot());
        editor->rulerSlot()->layout()->addWidget(m_ruler);
        connect(m_ruler, &Ruler::tabMenuRequested, this, [this](int index, const QPoint &pos) {
            // The menu's commands carry no argument, so the tab that was clicked is remembered
            // here for the handlers to read when one of them runs.
            m_menuTab = index;
            m_editor->rulerMenu()->popup(pos);
        });
    }
    // One view serves both pages in the one-page layouts.
    RichTextView *general = editor->view(RichTextEditor::Page::General);
    RichTextView *description = editor->view(RichTextEditor::Page::Description);
    // A shared view is replaced by null the second time round and skipped; otherwise its signals
    // would be connected twice and each caret move handled twice.
    for (RichTextView *view : {general, general == description ? nullptr : description}) {
        if (!view)
            continue;
        // Both signals are needed: the caret can move without a change of format, and the format
        // can change with the caret in place, as when bold is switched on with nothing selected.
        connect(view, &QTextEdit::cursorPositionChanged, this, [this, view] { followCaret(view); });
        connect(view, &QTextEdit::currentCharFormatChanged, this, [this, view] { followCaret(view); });
        // Paint events of a scroll area go to its viewport, while ReadOnlyChange goes to the view
        // itself, so the filter sits on both.
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }
    connect(editor, &RichTextEditor::pageChanged, this, [this] { followCaret(); });
    connect(editor->document(), &QTextDocument::contentsChanged, this,
            [this] { m_hasWordBars = documentHasWordBars(m_editor->document()); });
    // The document may already have content, for which no contentsChanged signal will come.
    m_hasWordBars = documentHasWordBars(editor->document());
    registerCommands();
    connectBoxes();
}

// Defined here because the header only forward-declares OptionsDialogs, and deleting it through
// the unique_ptr needs the complete type.
RichTextFormatting::~RichTextFormatting() = default;

void RichTextFormatting::setDialogs(OptionsDialogs *dialogs)
{
    m_dialogs = dialogs;
}

OptionsDialogs *RichTextFormatting::dialogs()
{
    // Dialogs that were set take precedence. The standard ones are created on first need and then
    // kept, so setDialogs(nullptr) goes back to them.
    if (m_dialogs)
        return m_dialogs;
    if (!m_standardDialogs)
        m_standardDialogs = std::make_unique<OptionsDialogs>();
    return m_standardDialogs.get();
}

// Null when the editor has no full toolbar. Callers use this as their test for the ruler, the
// colours and the focus.
RichTextView *RichTextFormatting::fullView() const
{
    return m_editor->fullToolbar() ? m_editor->view(RichTextEditor::Page::Description) : nullptr;
}

RichTextToolbar *RichTextFormatting::toolbarOf(const RichTextView *view) const
{
    if (!view)
        return nullptr;
    // In the two-page layout the General view belongs to the compact toolbar. Any other view gets
    // the full one, which may be null, so callers check the result.
    if (m_editor->layout() == RichTextEditor::Layout::TwoPage && view == m_editor->view(RichTextEditor::Page::General))
        return m_editor->compactToolbar();
    return m_editor->fullToolbar();
}

bool RichTextFormatting::editable(const RichTextView *view) const
{
    return view && !view->isReadOnly();
}

void RichTextFormatting::registerCommands()
{
    using C = EditorCommand;
    m_commands->setHandler(C::Bold, [this] { toggle(BoldFlag); });
    m_commands->setHandler(C::Italic, [this] { toggle(ItalicFlag); });
    m_commands->setHandler(C::Underline, [this] { toggle(UnderlineFlag); });
    m_commands->setHandler(C::Font, [this] { chooseFont(); });
    m_commands->setHandler(C::AlignLeft, [this] { setAlignment(ParagraphAlignment::Left); });
    m_commands->setHandler(C::Center, [this] { setAlignment(ParagraphAlignment::Center); });
    m_commands->setHandler(C::AlignRight, [this] { setAlignment(ParagraphAlignment::Right); });
    m_commands->setHandler(C::Justify, [this] { setAlignment(ParagraphAlignment::Justify); });
    m_commands->setHandler(C::Bullets, [this] { toggleList(ListKind::Bullets); });
    m_commands->setHandler(C::Numbering, [this] { toggleList(ListKind::Numbering); });
    if (fullView()) {
        // A read-only view (the report window's) takes no colour.
        auto colorsAllowed = [this] { return editable(fullView()); };
        m_commands->setHandler(C::FontColor, [this] { openPalette(EditorCommand::FontColor); }, colorsAllowed);
        m_commands->setHandler(C::Highlight, [this] { openPalette(EditorCommand::Highlight); }, colorsAllowed);
    }
    if (m_ruler) {
        auto tabAlign = [this](TabAlign align) {
            // Returns the actual handler, with the alignment fixed now but m_menuTab read when the
            // command runs. m_ruler is a QPointer and turns null if the ruler is destroyed first,
            // hence the test inside.
            return [this, align] {
                if (m_ruler)
                    m_ruler->setTabAlign(m_menuTab, align);
            };
        };
        m_commands->setHandler(C::RulerTabLeft, tabAlign(TabAlign::Left));
        m_commands->setHandler(C::RulerTabCenter, tabAlign(TabAlign::Center));
        m_commands->setHandler(C::RulerTabRight, tabAlign(TabAlign::Right));
        m_commands->setHandler(C::RulerTabDecimal, tabAlign(TabAlign::Decimal));
        m_commands->setHandler(C::RulerTabWordBar, tabAlign(TabAlign::WordBar));
        m_commands->setHandler(C::RulerTabDelete, [this] {
            if (m_ruler)
                m_ruler->removeTab(m_menuTab);
        });
    }
}

void RichTextFormatting::connectBoxes()
{
    RichTextToolbar *toolbar = m_editor->fullToolbar();
    if (!toolbar || !toolbar->fontNameBox())
        return;
    QComboBox *name = toolbar->fontNameBox();
    QComboBox *size = toolbar->fontSizeBox();
    // activated() comes from a choice by the user and not from setCurrentIndex(), so followCaret()
    // can set the boxes without starting an edit.
    connect(name, qOverload<int>(&QComboBox::activated), this, &RichTextFormatting::applyFontName);
    // A typed size is taken on Enter and on leaving the box; a listed one when chosen.
    size->setInsertPolicy(QComboBox::NoInsert);
    connect(size, qOverload<int>(&QComboBox::activated), this, [this] { applyTypedSize(); });
    size->installEventFilter(this);
    if (size->lineEdit())
        size->lineEdit()->installEventFilter(this);
    m_sizeBox = size;
    m_sizeEdit = size->lineEdit();
    // The filter compares these raw pointers with whatever object it is given. They are cleared so
    // that a later object at the same address is not taken for the box.
    connect(size, &QObject::destroyed, this, [this] { m_sizeBox = m_sizeEdit = nullptr; });
}

// --- Character formatting ------------------------------------------------------------------

void RichTextFormatting::apply(RichTextView *view, const RichText::CharEdit &edit)
{
    // Checked here as well as in the callers, since the font boxes and the palette callback come
    // straight to this method.
    if (!editable(view))
        return;
    // textCursor() returns a copy. With a selection the edit reaches the document through it;
    // without one the new format exists just in the copy until it is set back on the view.
    QTextCursor cursor = view->textCursor();
    RichText::changeCharFormat(cursor, edit);
    if (!cursor.hasSelection())
        view->setTextCursor(cursor);   // the caret's format, for what is typed next
    // Changing the format of a selection need not move the caret, so the toolbar is brought up to
    // date directly and does not wait for a signal.
    followCaret(view);
}

// Flips the state that is shown, not the format of each character. If the latch is off over a
// partly bold selection, `on` becomes true and the whole selection is made bold.
void RichTextFormatting::toggle(Flag flag)
{
    RichTextView *view = m_editor->activeView();
    if (!editable(view))
        return;
    RichTextToolbar *toolbar = toolbarOf(view);
    ImageButton *button = toolbar && toolbar->kind() == RichTextToolbar::Kind::Full
        ? toolbar->button(FlagCommands[flag])
        : nullptr;
    bool on = false;
    if (button) {
        on = !button->isLatched();
        button->setLatched(on);
    } else {
        // Without a full toolbar the array plays the part of the latches; followCaret() refills it
        // from the text, so the next toggle starts from the format at the caret.
        on = !m_compactFlags[flag];
        m_compactFlags[flag] = on;
    }
    switch (flag) {
    case BoldFlag: apply(view, RichText::CharEdits::bold(on)); break;
    case ItalicFlag: apply(view, RichText::CharEdits::italic(on)); break;
    case UnderlineFlag: apply(view, RichText::CharEdits::underline(on)); break;
    case FlagCount: break;
    }
}

void RichTextFormatting::followCaret()
{
    followCaret(m_editor->activeView());
}

void RichTextFormatting::followCaret(RichTextView *view)
{
    // The hidden page's view shares the document; its caret moves with edits made elsewhere.
    if (!view || view != m_editor->activeView())
        return;
    const QTextCharFormat format = view->currentCharFormat();
    const QFont font = RichText::effectiveFont(format, view->document());
    const bool flags[FlagCount] = {font.bold(), font.italic(), font.underline()};
    RichTextToolbar *toolbar = toolbarOf(view);
    if (toolbar && toolbar->kind() == RichTextToolbar::Kind::Full) {
        // Raised until the boxes and latches are set; applyFontName() and applyTypedSize() change
        // nothing while it is up.
        m_toolbarUpdating = true;
        QComboBox *name = toolbar->fontNameBox();
        // A family named in the format itself comes before the effective font's. If the format
        // lists "A" and "B", the box looks for "A".
        const QStringList families = format.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? font.family() : families.first();
        // Entry 0 is "Default", never a family of its own. A family not installed shows the one
        // the text is drawn in instead, so the box is never blank.
        const auto entryOf = [name](const QString &wanted) {
            for (int i = 1; i < name->count(); ++i)
                if (name->itemText(i).compare(wanted, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        int index = entryOf(family);
        // QFontInfo reports the family the system really uses in place of the one requested.
        if (index < 0)
            index = entryOf(QFontInfo(font).family());
        name->setCurrentIndex(index);
        QComboBox *size = toolbar->fontSizeBox();
        // While the user is typing a size the box is left alone. A font sized in pixels has a
        // pointSizeF() of -1 and gives an empty box; 10.5 points is shown as 11.
        if (!size->hasFocus())
            size->setEditText(font.pointSizeF() > 0 ? QString::number(qRound(font.pointSizeF())) : QString());
        for (int f = 0; f < FlagCount; ++f)
            if (ImageButton *button = toolbar->button(FlagCommands[f]))
                button->setLatched(flags[f]);
        m_toolbarUpdating = false;
    } else {
        for (int f = 0; f < FlagCount; ++f)
            m_compactFlags[f] = flags[f];
    }
    // Alignment and list buttons are handled alike for both kinds of toolbar; a button the toolbar
    // lacks comes back null and is skipped.
    if (toolbar) {
        const QTextCursor cursor = view->textCursor();
        showAlignment(toolbar, RichText::paragraphAlignment(cursor.blockFormat()));
        const ListKind kind = RichText::listKindAt(cursor);
        if (ImageButton *bullets = toolbar->button(EditorCommand::Bullets))
            bullets->setLatched(kind == ListKind::Bullets);
        if (ImageButton *numbering = toolbar->button(EditorCommand::Numbering))
            numbering->setLatched(kind == ListKind::Numbering);
    }
}

void RichTextFormatting::applyFontName(int index)
{
    QComboBox *box = m_editor->fullToolbar()->fontNameBox();
    if (index >= 0 && !m_toolbarUpdating) {
        // Entry 0 is a label and not a family, so the system's general font is put in its place.
        // The text then carries that family by name and shows it in the box afterwards.
        const QString family = index == 0 ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                          : box->itemText(index);
        apply(fullView(), RichText::CharEdits::fontName(family));
    }
    // Done even when nothing was applied, so the keys typed next go to the text after a choice in
    // the list.
    focusFullView();
}

void RichTextFormatting::applyTypedSize(bool toText)
{
    QComboBox *box = m_editor->fullToolbar()->fontSizeBox();
    // Text that gives no size leaves the document unchanged.
    const std::optional<int> size = RichText::typedFontSize(box->currentText());
    if (size && !m_toolbarUpdating) {
        // The accepted number is written back here because followCaret() skips the size box while
        // it has the focus, which is the case after Enter.
        box->setEditText(QString::number(*size));
        apply(fullView(), RichText::CharEdits::fontSize(*size));
    }
    if (toText)
        focusFullView();
}

void RichTextFormatting::focusFullView()
{
    // The focus is moved only if both the host and the view are on the screen.
    QWidget *host = m_editor->dialogParent();
    if (host && host->isVisible() && fullView() && fullView()->isVisible())
        fullView()->setFocus(Qt::OtherFocusReason);
}

void RichTextFormatting::chooseFont()
{
    RichTextView *view = m_editor->activeView();
    if (!editable(view))
        return;
    const QTextCharFormat format = view->currentCharFormat();
    const QFont font = RichText::effectiveFont(format, view->document());
    FontSetting preset;
    preset.name = font.family();
    // A font sized in pixels has no point size to offer, so the dialog starts from the fallback.
    preset.pointSize = font.pointSizeF() > 0 ? qRound(font.pointSizeF()) : RichText::FallbackFontSize;
    // foreground() returns a default brush when no colour is set, and its colour is a valid black.
    // Without the property test, text in the default colour would open the dialog with black as if
    // it had been chosen.
    const QColor color = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    // WindowText stands for "no colour of its own" on the way into the dialog, and is turned back
    // into an invalid QColor on the way out.
    preset.color = color.isValid() ? fromQColor(color) : ColorValues::WindowText;
    preset.bold = font.bold();
    preset.italic = font.italic();
    preset.underline = font.underline();
    preset.strikeOut = font.strikeOut();
    std::optional<FontSetting> chosen;
    {
        // The inner block limits the guard to the time the dialog is open; it is down again before
        // the text is changed.
        MessageBoxUpGuard up;
        chosen = dialogs()->chooseFont(m_editor->dialogParent(), preset);
    }
    if (!chosen)
        return;
    const QColor chosenColor = chosen->color == ColorValues::WindowText ? QColor() : toQColor(chosen->color);
    apply(view, RichText::CharEdits::dialogFont(chosen->toQFont(), chosenColor));
}

void RichTextFormatting::openPalette(EditorCommand command)
{
    RichTextToolbar *toolbar = m_editor->fullToolbar();
    ImageButton *button = toolbar ? toolbar->button(command) : nullptr;
    if (!button || !editable(fullView()))
        return;
    // The button stays pressed while its palette is open; the callback below releases it.
    button->setLatched(true);
    const bool text = command == EditorCommand::FontColor;
    // The callback captures `text` by value because it may run after this method has returned.
    ColorPalettePopup::open(button, text ? ColorPalettePopup::Mode::Text : ColorPalettePopup::Mode::Highlight,
                            text ? m_textColor : m_highlightColor, this, dialogs(),
                            [this, text](std::optional<QColor> choice) {
                                // Both buttons are released before the choice is looked at, so
                                // closing the palette without choosing also clears the latch.
                                for (EditorCommand c : {EditorCommand::FontColor, EditorCommand::Highlight})
                                    if (ImageButton *b = m_editor->fullToolbar()->button(c))
                                        b->setLatched(false);
                                // No choice leaves both the remembered colour and the text as they
                                // were. An invalid colour is still a choice: it is remembered and
                                // applied as "Automatic" or "None".
                                if (!choice)
                                    return;
                                (text ? m_textColor : m_highlightColor) = *choice;
                                apply(fullView(), text ? RichText::CharEdits::textColor(*choice)
                                                       : RichText::CharEdits::highlight(*choice));
                            });
}

// --- Paragraphs ----------------------------------------------------------------------------

void RichTextFormatting::showAlignment(RichTextToolbar *toolbar, ParagraphAlignment alignment)
{
    // At most one button ends up latched. An alignment with the value 2 latches Center, at index
    // 2, and releases the others.
    for (int a = 0; a < 4; ++a)
        if (ImageButton *button = toolbar->button(AlignmentCommands[a]))
            button->setLatched(a == int(alignment));
}

void RichTextFormatting::setAlignment(ParagraphAlignment alignment)
{
    RichTextView *view = m_editor->activeView();
    if (!editable(view))
        return;
    // A new paragraph alignment need not move the caret or change the character format, so
    // followCaret() may not be called and the buttons are set here.
    if (RichTextToolbar *toolbar = toolbarOf(view))
        showAlignment(toolbar, alignment);
    RichText::setAlignment(view->textCursor(), alignment);
}

void RichTextFormatting::toggleList(ListKind kind)
{
    RichTextView *view = m_editor->activeView();
    if (!editable(view))
        return;
    RichTextToolbar *toolbar = toolbarOf(view);
    const EditorCommand own = kind == ListKind::Bullets ? EditorCommand::Bullets : EditorCommand::Numbering;
    const EditorCommand other = kind == ListKind::Bullets ? EditorCommand::Numbering : EditorCommand::Bullets;
    ImageButton *button = toolbar ? toolbar->button(own) : nullptr;
    // The button's latch decides when there is one, otherwise the list at the caret. In a numbered
    // list Bullets is not latched, so the first click turns the list into bullets, and a second
    // click passes None and removes it.
    const bool pressed = button ? button->isLatched() : RichText::listKindAt(view->textCursor()) == kind;
    RichText::applyList(view->textCursor(), pressed ? ListKind::None : kind, view->currentCharFormat());
    if (button)
        button->setLatched(!pressed);
    // A paragraph has one kind of list at a time, so the opposite button is released whether the
    // list was set or removed.
    if (ImageButton *otherButton = toolbar ? toolbar->button(other) : nullptr)
        otherButton->setLatched(false);
}

// --- Events --------------------------------------------------------------------------------

bool RichTextFormatting::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by identity only: the box and its toolbar may be part way through destruction.
    if (watched && (watched == m_sizeBox || watched == m_sizeEdit)) {
        // The line edit of an editable combo box has the box as its focus proxy, so loss of focus
        // is looked for on the box. PopupFocusReason is left out because opening the drop-down
        // list is not leaving the box, and a half-typed size must not be applied then.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                applyTypedSize();
                return true;   // never the host's OK
            }
        } else if (event->type() == QEvent::FocusOut && watched == m_sizeBox
                   && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            // Left for another control: the size is taken and the focus stays where the user put
            // it, so the keys typed next go there and not into the text.
            applyTypedSize(false);
        }
        // The event goes on to the box, which still needs it for its own editing and focus
        // handling.
        return false;
    }
    // Whether the colour commands are allowed depends on the view being editable, so the commands
    // are refreshed when that changes.
    if (event->type() == QEvent::ReadOnlyChange) {
        m_commands->refresh();
        return false;
    }
    // sendEvent() below passes through this same filter again. m_paintingBars lets that inner
    // event through to the view and prevents endless recursion.
    if (event->type() == QEvent::Paint && m_hasWordBars && !m_paintingBars) {
        for (auto page : {RichTextEditor::Page::General, RichTextEditor::Page::Description}) {
            RichTextView *view = m_editor->view(page);
            if (!view || watched != view->viewport())
                continue;
            // The view paints first; the bars go over it within the same paint event.
            m_paintingBars = true;
            QCoreApplication::sendEvent(watched, event);
            m_paintingBars = false;
            paintWordBars(view);
            // The view has already handled this event through sendEvent(); passing it on would
            // paint the text a second time, over the bars.
            return true;
        }
    }
    return false;
}

void RichTextFormatting::paintWordBars(RichTextView *view)
{
    // Qt allows painting on a widget only during its paint event, so this must be called from
    // within one, as eventFilter() does.
    QPainter p(view->viewport());
    p.setPen(QPen(view->palette().color(QPalette::Text), 1));
    // Block rectangles are in document coordinates; subtracting the scroll positions turns them
    // into viewport coordinates.
    const QPointF offset(-view->horizontalScrollBar()->value(), -view->verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        const QList<qreal> bars = RichText::wordBarPositions(block.blockFormat());
        if (bars.isEmpty() || !block.layout())
            continue;
        const QRectF bounds = layout->blockBoundingRect(block).translated(offset);
        // Blocks wholly above or below the visible part are passed over.
        if (bounds.bottom() < 0 || bounds.top() > view->viewport()->height())
            continue;
        // Removes the offset of the lines inside the block's layout, leaving the left edge from
        // which the bar positions count. With bounds.x() at 24 and a layout rectangle starting at
        // 20, origin is 4 and a bar at 100 is drawn at x = 104.
        const qreal origin = bounds.x() - block.layout()->boundingRect().x();
        for (qreal bar : bars) {
            const int x = qRound(origin + bar);
            // The last pixel row is left to the next block. A block from 40 to 60 gets a line from
            // 40 to 59, and one that starts at 60 continues it without overlap.
            p.drawLine(x, qRound(bounds.top()), x, qRound(bounds.bottom()) - 1);
        }
    }
}

// Null when the editor has no full view or no ruler slot, and also once the ruler has been
// destroyed.
Ruler *RichTextFormatting::ruler() const
{
    return m_ruler;
}
