#include "richtext/ui/richtextview.h"

#include "controls/core/plaintooltip.h"
#include "platform/weburls.h"

#include "richtext/hyperlinks.h"
#include "richtext/richdocument.h"
#include "richtext/spellinghighlighter.h"
#include "richtext/ui/editorclipboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QPointer>
#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <optional>

namespace {
// The views over one document, kept on the document. The view shown last lays the document out;
// QTextEdit lays it out again for a view's own width whenever the document's size changes, so the
// other views stop following the document until they are shown.
class SharedLayout : public QObject
{
public:
    explicit SharedLayout(QTextDocument *document) : QObject(document) { setObjectName(name()); }
    static QString name() { return QStringLiteral("richTextSharedLayout"); }
    QList<QPointer<RichTextView>> views;
    QPointer<RichTextView> owner;
};

SharedLayout *sharedLayoutOf(const QTextDocument *document)
{
    // It has no meta-object of its own, so it is found by its name.
    return document ? static_cast<SharedLayout *>(
                          document->findChild<QObject *>(SharedLayout::name(), Qt::FindDirectChildrenOnly))
                    : nullptr;
}
} // namespace

RichTextView::RichTextView(QWidget *parent) : QTextEdit(parent)
{
    setTabChangesFocus(false);
    setAcceptRichText(true);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_layoutSteps.setSingleShot(true);
    m_layoutSteps.setInterval(0);
    connect(&m_layoutSteps, &QTimer::timeout, this, &RichTextView::layOutTowardsEnd);
    // Typed text takes the format before the caret, which may be a cut's (at the start of an empty
    // piece of a long paragraph) or a break's: the mark must not go with it, into a paragraph mark
    // typed after it or onto a zero-width space the user types. With a selection Qt would set the
    // format on the whole selection instead, marks and all.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat &format) {
        if (textCursor().hasSelection()
            || !(format.hasProperty(RichText::ParagraphCut) || format.hasProperty(RichText::InsertedBreak)))
            return;
        QTextCharFormat typed = format;
        typed.clearProperty(RichText::ParagraphCut);
        typed.clearProperty(RichText::InsertedBreak);
        setCurrentCharFormat(typed);
    });
}

namespace {
bool deletesBack(const QKeyEvent *e);
bool deletesForward(const QKeyEvent *e);

// Whether `e` may edit the text (keys, input methods, a context menu's commands, a drop, a drag
// moving the text out, a middle-button paste): only those are watched for paragraph marks.
bool mayEdit(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent *>(e)->buttons() != Qt::NoButton;
    default:
        return false;
    }
}

bool spansParagraphs(const QTextCursor &cursor)
{
    return cursor.hasSelection()
        && cursor.document()->findBlock(cursor.selectionStart()) != cursor.document()->findBlock(cursor.selectionEnd());
}
} // namespace

// Around an edit of the user's (keys, input methods, drops, pastes, cuts): where it started or
// joined paragraphs, their space below goes back under their last pieces, in the same undo step.
// Qt keeps some such edits (a paragraph mark deleted alone) out of any undo group, which nothing
// joins afterwards: those are grouped from the start (`group`). Undo and redo bring back states
// already kept so.
class RichTextView::MarksWatch
{
public:
    MarksWatch(QTextEdit *view, bool group)
        : m_document(view->document()), m_view(view), m_blocks(m_document->blockCount()),
          m_from(view->textCursor().selectionStart()), m_split(RichText::pieceSplitAt(m_document, m_from))
    {
        if (group) {
            m_group = QTextCursor(m_document);
            m_group.beginEditBlock();
        }
    }
    ~MarksWatch()
    {
        // The event may have ended the view, or given it another document.
        if (m_view && m_document && m_view->document() == m_document && m_document->blockCount() != m_blocks
            && m_document->availableRedoSteps() == 0) {
            const int at = m_view->textCursor().position();
            RichText::settleSpaceBelow(m_document, std::min(m_from, at), std::max(m_from, at), m_split);
        }
        if (!m_group.isNull())
            m_group.endEditBlock();
    }
    MarksWatch(const MarksWatch &) = delete;
    MarksWatch &operator=(const MarksWatch &) = delete;

private:
    QPointer<QTextDocument> m_document;
    QPointer<QTextEdit> m_view;
    int m_blocks;
    int m_from;
    std::optional<RichText::PieceSplit> m_split;
    QTextCursor m_group;
};

void RichTextView::cut()
{
    MarksWatch watch(this, true);
    QTextEdit::cut();
}

void RichTextView::pasteData(const QMimeData *data)
{
    if (isReadOnly() || !data)
        return;
    insertFromMimeData(data);
}

bool RichTextView::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress && keptForLayout(static_cast<QKeyEvent *>(e)))
        return true;
    // A key the text does not take acts as a shortcut now: what was typed before it goes first.
    if (e->type() == QEvent::ShortcutOverride && !m_keptKeys.empty()) {
        const bool taken = QTextEdit::event(e);
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
            || key == Qt::Key_Meta || key == Qt::Key_AltGr;
        if (!e->isAccepted() && !modifier)
            releaseKeptKeys();
        return taken;
    }
    // Tab types a tab inside the text; Shift+Tab and Ctrl+Tab are the ways out.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        const bool back = key->key() == Qt::Key_Backtab
            || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        const bool next = key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier)
            && !(key->modifiers() & Qt::ShiftModifier);
        if (back || next) {
            e->accept();
            if (e->type() == QEvent::KeyPress)
                emit back ? tabPrevRequested() : tabNextRequested();
            return true;
        }
    }
    bool group = false;
    if (!isReadOnly() && (e->type() == QEvent::KeyPress || e->type() == QEvent::InputMethod)) {
        const QTextCursor caret = textCursor();
        group = spansParagraphs(caret);
        if (e->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(e);
            group = group || (!caret.hasSelection() && ((deletesBack(key) && caret.atBlockStart())
                                                        || (deletesForward(key) && caret.atBlockEnd())));
        }
    }
    std::optional<MarksWatch> watch;
    if (!isReadOnly() && mayEdit(e))
        watch.emplace(this, group);
    return QTextEdit::event(e);
}

QMimeData *RichTextView::createMimeDataFromSelection() const
{
    QMimeData *data = RichText::editorCopyData(textCursor());
    return data ? data : QTextEdit::createMimeDataFromSelection();
}

bool RichTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return RichText::canPasteData(source);
}

void RichTextView::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly())
        return;
    MarksWatch watch(this, true);
    QTextCursor cursor = textCursor();
    const RichText::PasteOutcome outcome = RichText::pasteData(cursor, source);
    setTextCursor(cursor);
    ensureCursorVisible();
    if (outcome == RichText::PasteOutcome::PictureRefused)
        emit pictureRefused();
    else if (outcome == RichText::PasteOutcome::Cut)
        emit pasteCut();
    else if (outcome == RichText::PasteOutcome::PicturesLeftOut)
        emit picturesLeftOut();
}

void RichTextView::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    emit focusEntered();
}

void RichTextView::focusOutEvent(QFocusEvent *e)
{
    releaseKeptKeys();
    QTextEdit::focusOutEvent(e);
    emit focusLeft();
}

void RichTextView::shareDocument(QTextDocument *document)
{
    setDocument(document);
    SharedLayout *shared = sharedLayoutOf(document);
    if (!shared)
        shared = new SharedLayout(document);
    shared->views.append(this);
    if (!shared->owner)
        shared->owner = this;
    followDocument(shared->owner == this);
}

void RichTextView::followDocument(bool follow)
{
    // The document's size changes reach QTextEdit through its text control.
    for (QObject *child : children())
        if (qstrcmp(child->metaObject()->className(), "QWidgetTextControl") == 0)
            child->blockSignals(!follow);
}

void RichTextView::showEvent(QShowEvent *e)
{
    QTextEdit::showEvent(e);
    SharedLayout *shared = sharedLayoutOf(document());
    if (!shared)
        return;
    shared->owner = this;
    for (RichTextView *view : std::as_const(shared->views))
        if (view)
            view->followDocument(view == this);
    // Its size may have settled while it was hidden, so no resize of its own follows; QTextEdit
    // lays the document out again only on a change of width: hand it one from "no width". Where
    // the document is laid out at this width already (a resize on showing did it), a resize from
    // the same size has only the scroll bars follow: a second layout of a report that is one long
    // table would cost as much as the first.
    const bool laidOut = lineWrapMode() == WidgetWidth && document()->pageSize().width() == viewport()->width();
    QResizeEvent resize(viewport()->size(), laidOut ? viewport()->size() : QSize());
    QCoreApplication::sendEvent(viewport(), &resize);
}

void RichTextView::resizeEvent(QResizeEvent *e)
{
    const SharedLayout *shared = sharedLayoutOf(document());
    if (shared && (shared->owner != this || !isVisible())) {
        QAbstractScrollArea::resizeEvent(e);
        return;
    }
    if (showScrollBarForLongText())
        return;
    QTextEdit::resizeEvent(e);
}

namespace {
// More text than any window shows at once.
constexpr int LongTextLength = 100000;
} // namespace

// A text laid out without the scroll bar is laid out once more at the narrower width when the bar
// then appears: seconds for a paragraph of millions of letters. A text too long for any window
// has the bar from the start. True when the bar came or went: the resize that followed has laid
// the text out.
bool RichTextView::showScrollBarForLongText()
{
    const bool longText = document() && document()->characterCount() > LongTextLength;
    if (longText == m_scrollBarForLongText
        || verticalScrollBarPolicy() != (longText ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn))
        return false;
    m_scrollBarForLongText = longText;
    const int width = viewport()->width();
    setVerticalScrollBarPolicy(longText ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    return viewport()->width() != width;
}

int RichTextView::characterAt(const QPoint &viewportPos) const
{
    const QPoint documentPos = viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return document() ? document()->documentLayout()->hitTest(documentPos, Qt::ExactHit) : -1;
}

namespace {
std::optional<RichText::TextItem> linkItemAt(const QTextDocument *document, int position)
{
    if (position < 0 || !document)
        return std::nullopt;
    std::optional<RichText::TextItem> item = RichText::textItemAt(document, position);
    if (item && item->jump && position >= item->position && position < item->position + item->length)
        return item;
    return std::nullopt;
}
} // namespace

QString RichTextView::linkAt(const QPoint &viewportPos) const
{
    const std::optional<RichText::TextItem> item = linkItemAt(document(), characterAt(viewportPos));
    return item ? item->tag : QString();
}

QString RichTextView::linkTextAt(const QPoint &viewportPos) const
{
    const std::optional<RichText::TextItem> item = linkItemAt(document(), characterAt(viewportPos));
    return item ? item->text : QString();
}

namespace {
// True when the character at `position` is one the user never typed: the paragraph mark of a cut
// in a long paragraph, or a break put into a long word.
bool unseenAt(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return false;
    if (position == block.position() + block.length() - 1)
        return RichText::continuesParagraph(block.next());
    if (document->characterAt(position).unicode() != 0x200B)
        return false;
    QTextCursor after(const_cast<QTextDocument *>(document));
    after.setPosition(position + 1);
    return after.charFormat().hasProperty(RichText::InsertedBreak);
}

bool deletesBack(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier))
        || e->matches(QKeySequence::DeleteStartOfWord);
}

bool deletesForward(const QKeyEvent *e)
{
    return e->matches(QKeySequence::Delete) || e->matches(QKeySequence::DeleteEndOfWord);
}

bool movesOneCharacter(const QKeyEvent *e)
{
    return e->matches(QKeySequence::MoveToNextChar) || e->matches(QKeySequence::MoveToPreviousChar)
        || e->matches(QKeySequence::SelectNextChar) || e->matches(QKeySequence::SelectPreviousChar);
}

bool movesOneWord(const QKeyEvent *e)
{
    return e->matches(QKeySequence::MoveToNextWord) || e->matches(QKeySequence::MoveToPreviousWord)
        || e->matches(QKeySequence::SelectNextWord) || e->matches(QKeySequence::SelectPreviousWord);
}
} // namespace

void RichTextView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        updateHover(viewport()->mapFromGlobal(QCursor::pos()), e->modifiers() | Qt::ControlModifier);
    // A cut in a long paragraph or a break in a long word stands where the user's text has none:
    // Backspace and Delete reach over it to the user's character, and the caret passes it with the
    // next character.
    QTextCursor caret = textCursor();
    const bool back = deletesBack(e);
    const bool forward = !back && deletesForward(e);
    if ((back || forward) && !isReadOnly() && !caret.hasSelection()) {
        const int from = caret.position();
        int at = from;
        while (back ? at > 0 && unseenAt(document(), at - 1) : unseenAt(document(), at))
            at += back ? -1 : 1;
        if (at != from) {
            caret.setPosition(at);
            setTextCursor(caret);
        }
    }
    const int before = textCursor().position();
    // An address typed before Enter or Space becomes a link; the key itself is typed as usual.
    const bool wordEnd = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (wordEnd && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        if (RichText::autoLinkWord(cursor))
            setTextCursor(cursor);
    }
    QTextEdit::keyPressEvent(e);
    if (movesOneCharacter(e)) {
        QTextCursor moved = textCursor();
        const int after = moved.position();
        if (std::abs(after - before) == 1 && unseenAt(document(), std::min(before, after))) {
            moved.movePosition(after > before ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter,
                               moved.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(moved);
        }
    } else if (movesOneWord(e)) {
        // A word move stops at a paragraph's end, which a cut is not to the user.
        QTextCursor moved = textCursor();
        const int after = moved.position();
        const QTextBlock block = document()->findBlock(after);
        if (after != before && after == block.position() + block.length() - 1 && unseenAt(document(), after)) {
            moved.movePosition(after > before ? QTextCursor::NextWord : QTextCursor::PreviousWord,
                               moved.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(moved);
        }
    }
}

namespace {
bool laidOutToEnd(const QTextDocument *document)
{
    const QTextLayout *layout = document->lastBlock().layout();
    return !layout || layout->lineCount() > 0;
}
} // namespace

bool RichTextView::keptForLayout(QKeyEvent *e)
{
    if (m_releasing)
        return false;
    if (m_keptKeys.empty()) {
        const bool toEnd = e->matches(QKeySequence::MoveToEndOfDocument) || e->matches(QKeySequence::SelectEndOfDocument);
        if (!toEnd || !isVisible() || document()->pageSize().isNull() || laidOutToEnd(document()))
            return false;
        m_laidOutTo = 0;
        m_layoutSteps.start();
    }
    m_keptKeys.emplace_back(static_cast<QKeyEvent *>(e->clone()));
    e->accept();
    return true;
}

void RichTextView::layOutTowardsEnd()
{
    QTextDocument *doc = document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const int end = std::max(0, doc->characterCount() - 1);
    QElapsedTimer clock;
    clock.start();
    while (!laidOutToEnd(doc) && m_laidOutTo < end && clock.elapsed() < StrideSlice) {
        QElapsedTimer stride;
        stride.start();
        m_laidOutTo = int(std::min<qint64>(end, qint64(m_laidOutTo) + m_layoutStride.size()));
        layout->blockBoundingRect(doc->findBlock(m_laidOutTo));
        m_layoutStride.took(stride.elapsed(), StrideSlice);
    }
    if (laidOutToEnd(doc) || m_laidOutTo >= end || doc->pageSize().isNull())
        releaseKeptKeys();
    else
        m_layoutSteps.start();
}

void RichTextView::releaseKeptKeys()
{
    if (m_keptKeys.empty())
        return;
    m_layoutSteps.stop();
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    keys.swap(m_keptKeys);
    const QPointer<RichTextView> alive(this);
    m_releasing = true;
    for (const std::unique_ptr<QKeyEvent> &key : keys) {
        QCoreApplication::sendEvent(this, key.get());
        if (!alive)
            return;
    }
    m_releasing = false;
}

void RichTextView::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        updateHover(viewport()->mapFromGlobal(QCursor::pos()), e->modifiers() & ~Qt::ControlModifier);
    QTextEdit::keyReleaseEvent(e);
}

void RichTextView::mousePressEvent(QMouseEvent *e)
{
    releaseKeptKeys();
    // Only a click with Ctrl (or any click, when set) follows a link; it leaves the caret where it was.
    if (e->button() == Qt::LeftButton && followsWith(e->modifiers())) {
        m_pressedLink = linkAt(e->position().toPoint());
        if (!m_pressedLink.isEmpty()) {
            e->accept();
            return;
        }
    }
    m_pressedLink.clear();
    const bool third = e->button() == Qt::LeftButton && m_doubleClick.isValid()
        && m_doubleClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_doubleClick.invalidate();
    QTextEdit::mousePressEvent(e);
    // A third click selects the paragraph, which Qt takes to be one piece of a long one.
    QTextCursor selection = textCursor();
    if (!third || !selection.hasSelection())
        return;
    const QTextBlock first = RichText::paragraphStart(document()->findBlock(selection.selectionStart()));
    const QTextBlock last = RichText::paragraphEnd(document()->findBlock(selection.selectionStart()));
    const QTextBlock shown = document()->findBlock(selection.selectionStart());
    if (first == shown && last == shown)
        return;
    const bool withMark = selection.selectionEnd() == shown.position() + shown.length();
    selection.setPosition(first.position());
    selection.setPosition(std::min(last.position() + last.length() - (withMark ? 0 : 1), document()->characterCount() - 1),
                          QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

void RichTextView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTextEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        m_doubleClick.start();
}

void RichTextView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressedLink.isEmpty()) {
        e->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(e);
    updateHover(e->position().toPoint(), e->buttons() == Qt::NoButton ? e->modifiers() : Qt::NoModifier);
}

void RichTextView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && !m_pressedLink.isEmpty()) {
        const QString link = std::exchange(m_pressedLink, QString());
        e->accept();
        if (linkAt(e->position().toPoint()) == link)
            emit linkActivated(link, linkTextAt(e->position().toPoint()));
        return;
    }
    QTextEdit::mouseReleaseEvent(e);
}

void RichTextView::leaveEvent(QEvent *e)
{
    updateHover(QPoint(-1, -1), Qt::NoModifier);
    QTextEdit::leaveEvent(e);
}

bool RichTextView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        if (const QString link = linkAt(help->pos()); !link.isEmpty()) {
            // The target shows before a click, whatever the visible text says; the hint only where a
            // plain click does not follow.
            const QString hint = m_plainClickFollows ? QString() : m_linkHint + QLatin1Char('\n');
            QToolTip::showText(help->globalPos(), plainToolTip(hint + linkTargetForMessage(link)), viewport());
            return true;
        }
    }
    std::optional<MarksWatch> watch;
    if (!isReadOnly() && mayEdit(e))
        watch.emplace(this, false);
    return QTextEdit::viewportEvent(e);
}

void RichTextView::updateHover(const QPoint &viewportPos, Qt::KeyboardModifiers modifiers)
{
    int itemStart = -1;
    std::optional<RichText::TextItem> item;
    if (followsWith(modifiers) && viewportPos.x() >= 0) {
        const int position = characterAt(viewportPos);
        if (position >= 0)
            item = RichText::textItemAt(document(), position);
        if (item && item->jump && position < item->position + item->length)
            itemStart = item->position;
    }
    viewport()->setCursor(itemStart >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (itemStart == m_hoveredItem)
        return;
    m_hoveredItem = itemStart;
    // The link that a click would follow shows in the hover colour, without touching the document.
    QList<ExtraSelection> marks;
    if (itemStart >= 0) {
        ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(item->position);
        mark.cursor.setPosition(item->position + item->length, QTextCursor::KeepAnchor);
        mark.format.setForeground(RichText::linkHoverColor());
        marks.append(mark);
    }
    setExtraSelections(marks);
}

void RichTextView::setSpellingMarks(SpellingHighlighter *marks)
{
    if (m_spellingMarks == marks)
        return;
    m_spellingMarks = marks;
    viewport()->update();
}

void RichTextView::updateRange(int from, int to)
{
    if (!isVisible())
        return;
    QTextDocument *doc = document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect shown = viewport()->rect().translated(offset);
    // Only the paragraphs already laid out are looked at: a range below the laid-out part is
    // not shown, and asking for its place would lay the text out up to it.
    QTextBlock block = doc->findBlock(from);
    QTextBlock last = doc->findBlock(std::max(from, to - 1));
    if (!block.isValid() || !last.isValid())
        return;
    if (!block.layout() || block.layout()->lineCount() == 0)
        return;
    const QRectF first = layout->blockBoundingRect(block);
    if (first.top() > shown.bottom())
        return;
    const QRectF end = last.layout() && last.layout()->lineCount() > 0 ? layout->blockBoundingRect(last) : QRectF();
    // In a table the cells' order in the text is not their order on the page: the whole view then.
    if (end.isNull() || end.bottom() < first.top()) {
        viewport()->update();
        return;
    }
    if (end.bottom() < shown.top())
        return;
    const int top = std::max(shown.top(), int(first.top()) - 1);
    const int bottom = std::min(shown.bottom(), int(end.bottom()) + 1);
    viewport()->update(QRect(0, top - offset.y(), viewport()->width(), bottom - top + 1));
}

void RichTextView::paintEvent(QPaintEvent *e)
{
    QTextEdit::paintEvent(e);
    if (m_spellingMarks && m_spellingMarks->document() == document())
        paintSpellingMarks(e->rect());
}

namespace {
// The wave under a marked word, one tile wide; as the text's own wavy underline draws it.
QPixmap waveTile(qreal maxRadius, const QPen &pen)
{
    const qreal radiusBase = std::max(qreal(1), maxRadius);
    const qreal halfPeriod = std::max(qreal(2), radiusBase * qreal(1.61803399));
    const int width = qCeil(100 / (2 * halfPeriod)) * (2 * halfPeriod);
    const qreal radius = qFloor(radiusBase * 2) / 2.;
    QPainterPath path;
    qreal xs = 0;
    qreal ys = radius;
    while (xs < width) {
        xs += halfPeriod;
        ys = -ys;
        path.quadTo(xs - halfPeriod / 2, ys, xs, 0);
    }
    QPixmap tile(width, qCeil(radius * 2));
    tile.fill(Qt::transparent);
    QPen wavePen = pen;
    wavePen.setCapStyle(Qt::SquareCap);
    wavePen.setWidthF(std::min(wavePen.widthF(), qreal(.8) * radius));
    QPainter painter(&tile);
    painter.setPen(wavePen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, radius);
    painter.drawPath(path);
    return tile;
}

QFont fontAt(const QTextBlock &block, int inBlock, const QFont &base)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - block.position();
        if (inBlock >= start && inBlock < start + fragment.length())
            return fragment.charFormat().font().resolve(base);
    }
    return block.charFormat().font().resolve(base);
}
} // namespace

void RichTextView::paintSpellingMarks(const QRect &area)
{
    QTextDocument *doc = document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF shown = QRectF(area).translated(offset);
    const QColor colour = SpellingHighlighter::markFormat().underlineColor();
    QPainter painter(viewport());
    painter.setClipRect(area);
    painter.translate(-offset);
    // The paragraphs shown: from the one at the top to the first below the area. Cells of a table
    // lie in text order, row by row: below the area, the rest of that row's cells may still show.
    // The text is laid out in order, so the first paragraph not laid out ends the walk too.
    QTextBlock block = doc->findBlock(cursorForPosition(QPoint(0, area.top())).position());
    QTextTable *belowTable = nullptr;
    int belowRow = -1;
    for (; block.isValid(); block = block.next()) {
        const QTextLayout *text = block.layout();
        if (!text || text->lineCount() == 0)
            break;
        const QRectF bounds = layout->blockBoundingRect(block);
        if (bounds.top() > shown.bottom()) {
            const QTextCursor at(block);
            QTextTable *table = at.currentTable();
            const int row = table ? table->cellAt(at).row() : -1;
            if (!table || (belowTable && (table != belowTable || row != belowRow)))
                break;
            belowTable = table;
            belowRow = row;
            continue;
        }
        if (bounds.bottom() < shown.top())
            continue;
        const QList<SpellingHighlighter::Mark> marks = SpellingHighlighter::marksOf(block);
        if (marks.isEmpty())
            continue;
        // Line positions are relative to the block's layout position, which the bounds' corner is
        // (with the place of its frame or table cell).
        const QPointF origin = bounds.topLeft();
        for (const SpellingHighlighter::Mark &mark : marks) {
            const QFontMetricsF metrics(fontAt(block, mark.start, doc->defaultFont()));
            QPen pen(colour);
            pen.setWidthF(std::max(qreal(1), metrics.lineWidth()));
            const qreal maxHeight = metrics.descent() - 1;
            const QPixmap tile = waveTile(std::min(std::max(metrics.underlinePos(), pen.widthF()), maxHeight / 2), pen);
            const int height = std::min(tile.height(), std::max(1, qFloor(maxHeight)));
            const int end = mark.start + mark.length;
            for (int i = 0; i < text->lineCount(); ++i) {
                const QTextLine line = text->lineAt(i);
                const int lineEnd = line.textStart() + line.textLength();
                if (line.textStart() >= end || lineEnd <= mark.start)
                    continue;
                const qreal x1 = line.cursorToX(std::max(mark.start, line.textStart()));
                const qreal x2 = line.cursorToX(std::min(end, lineEnd));
                const qreal left = std::min(x1, x2);
                const qreal width = std::abs(x2 - x1);
                const QPointF at = origin + QPointF(left, line.y() + line.ascent() + 1);
                painter.save();
                painter.translate(0, at.y());
                painter.setBrushOrigin(painter.brushOrigin().x(), 0);
                painter.fillRect(QRectF(at.x(), 0, qCeil(width), height), tile);
                painter.restore();
            }
        }
    }
}
