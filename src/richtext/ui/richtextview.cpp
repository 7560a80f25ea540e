#include "richtext/ui/richtextview.h"

#include "richtext/ui/editorclipboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>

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

void RichTextView::showEvent(QShowEvent *e)
{
    QTextEdit::showEvent(e);
    // The document is shared with another view that may have laid it out for another width.
    const QSize size = viewport()->size();
    QResizeEvent resize(size, size);
    QCoreApplication::sendEvent(viewport(), &resize);
}

void RichTextView::resizeEvent(QResizeEvent *e)
{
    // A hidden view leaves the shared document's layout to the view on screen; it lays the
    // document out for itself when it is shown.
    if (!isVisible()) {
        QAbstractScrollArea::resizeEvent(e);
        return;
    }
    QTextEdit::resizeEvent(e);
}
