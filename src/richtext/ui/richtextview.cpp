#include "richtext/ui/richtextview.h"

#include "controls/core/plaintooltip.h"
#include "platform/weburls.h"

#include "richtext/hyperlinks.h"
#include "richtext/richdocument.h"
#include "richtext/ui/editorclipboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QAbstractTextDocumentLayout>
#include <QHelpEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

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
}

void RichTextView::pasteData(const QMimeData *data)
{
    if (isReadOnly() || !data)
        return;
    insertFromMimeData(data);
}

bool RichTextView::event(QEvent *e)
{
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
    QTextCursor cursor = textCursor();
    const RichText::PasteOutcome outcome = RichText::pasteData(cursor, source);
    setTextCursor(cursor);
    ensureCursorVisible();
    if (outcome == RichText::PasteOutcome::PictureRefused)
        emit pictureRefused();
    else if (outcome == RichText::PasteOutcome::Cut)
        emit pasteCut();
}

void RichTextView::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    emit focusEntered();
}

void RichTextView::focusOutEvent(QFocusEvent *e)
{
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
    // lays the document out again only on a change of width: hand it one from "no width".
    QResizeEvent resize(viewport()->size(), QSize());
    QCoreApplication::sendEvent(viewport(), &resize);
}

void RichTextView::resizeEvent(QResizeEvent *e)
{
    const SharedLayout *shared = sharedLayoutOf(document());
    if (shared && (shared->owner != this || !isVisible())) {
        QAbstractScrollArea::resizeEvent(e);
        return;
    }
    QTextEdit::resizeEvent(e);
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

void RichTextView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        updateHover(viewport()->mapFromGlobal(QCursor::pos()), e->modifiers() | Qt::ControlModifier);
    // An address typed before Enter or Space becomes a link; the key itself is typed as usual.
    const bool wordEnd = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    if (wordEnd && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        if (RichText::autoLinkWord(cursor))
            setTextCursor(cursor);
    }
    QTextEdit::keyPressEvent(e);
}

void RichTextView::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        updateHover(viewport()->mapFromGlobal(QCursor::pos()), e->modifiers() & ~Qt::ControlModifier);
    QTextEdit::keyReleaseEvent(e);
}

void RichTextView::mousePressEvent(QMouseEvent *e)
{
    // Only a click with Ctrl (or any click, when set) follows a link; it leaves the caret where it was.
    if (e->button() == Qt::LeftButton && followsWith(e->modifiers())) {
        m_pressedLink = linkAt(e->position().toPoint());
        if (!m_pressedLink.isEmpty()) {
            e->accept();
            return;
        }
    }
    m_pressedLink.clear();
    QTextEdit::mousePressEvent(e);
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
