#include "richtext/ui/recordtextviewer.h"

#include "controls/core/plaintooltip.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/editorclipboard.h"
#include "richtext/ui/readonlytextmenu.h"
#include "shell/recordhooks.h"

#include "platform/weburls.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>

RecordTextViewer::RecordTextViewer(RecordHooks &hooks, QWidget *parent)
    : QTextEdit(parent), m_hooks(hooks), m_menu(new ReadOnlyTextMenu(this, this))
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(false);
    viewport()->setMouseTracking(true);
    RichText::prepareDocument(document());
}

void RecordTextViewer::loadStored(const QByteArray &stored)
{
    setHoveredLink({});
    clear();
    // The cursor is carried to the end by the insertions; without a page size nothing is laid
    // out for leaving it, and the layout then starts over lazily from what is shown. While the
    // viewer is hidden the page size stays unset and the showing lays the text out at the shown
    // width: a hidden viewer's narrow width would cost a layout more (seconds for a long word).
    QTextDocument *doc = document();
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    RichText::prepareDocument(doc);
    if (!stored.isEmpty())
        RichText::loadDocument(stored, doc);
    setTextCursor(QTextCursor(doc));
    if (isVisible())
        doc->setPageSize(pageSize);
}

void RecordTextViewer::showEvent(QShowEvent *e)
{
    QTextEdit::showEvent(e);
    // QTextEdit lays the document out again only on a change of width, which a viewer shown at
    // its old size does not get: hand it one from "no width".
    if (document()->pageSize().isNull()) {
        QResizeEvent resize(viewport()->size(), QSize());
        QCoreApplication::sendEvent(viewport(), &resize);
    }
}

QString RecordTextViewer::linkAt(const QPoint &viewportPos) const { return anchorAt(viewportPos); }

QString RecordTextViewer::linkTextAt(const QPoint &viewportPos) const
{
    const QPoint documentPos = viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(documentPos, Qt::ExactHit);
    if (position < 0)
        return {};
    const std::optional<RichText::TextItem> item = RichText::textItemAt(document(), position);
    return item && item->jump ? item->text : QString();
}

bool RecordTextViewer::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        // Where a link leads shows before a click, whatever its visible text says.
        if (const QString link = linkAt(help->pos()); !link.isEmpty()) {
            QToolTip::showText(help->globalPos(), plainToolTip(linkTargetForMessage(link)), viewport());
            return true;
        }
    }
    return QTextEdit::viewportEvent(e);
}

QMimeData *RecordTextViewer::createMimeDataFromSelection() const
{
    QMimeData *data = RichText::editorCopyData(textCursor());
    return data ? data : QTextEdit::createMimeDataFromSelection();
}

void RecordTextViewer::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        // Right click clears the selection before the menu opens.
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        e->accept();
        return;
    }
    m_pressedLink = e->button() == Qt::LeftButton ? linkAt(e->position().toPoint()) : QString();
    QTextEdit::mousePressEvent(e);
}

void RecordTextViewer::mouseMoveEvent(QMouseEvent *e)
{
    QTextEdit::mouseMoveEvent(e);
    const QString link = e->buttons() == Qt::NoButton ? linkAt(e->position().toPoint()) : m_hoveredLink;
    setHoveredLink(link);
    viewport()->setCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void RecordTextViewer::mouseReleaseEvent(QMouseEvent *e)
{
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QString link = std::exchange(m_pressedLink, QString());
    // A drag that selected text is no click on the link.
    if (link.isEmpty() || textCursor().hasSelection() || linkAt(e->position().toPoint()) != link)
        return;
    m_hooks.links().followLink(link, linkTextAt(e->position().toPoint()));
    emit linkClicked(link);
}

void RecordTextViewer::contextMenuEvent(QContextMenuEvent *e)
{
    m_menu->popup(e->globalPos());
    e->accept();
}

void RecordTextViewer::leaveEvent(QEvent *e)
{
    setHoveredLink({});
    QTextEdit::leaveEvent(e);
}

void RecordTextViewer::setHoveredLink(const QString &target)
{
    if (target == m_hoveredLink)
        return;
    m_hoveredLink = target;
    // The link under the mouse shows in the hover colour without touching the document.
    QList<ExtraSelection> marks;
    if (!target.isEmpty()) {
        for (const RichText::TextItem &item : RichText::taggedItems(document())) {
            if (!item.jump || item.tag != target)
                continue;
            ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            mark.cursor.setPosition(item.position);
            mark.cursor.setPosition(item.position + item.length, QTextCursor::KeepAnchor);
            mark.format.setForeground(RichText::linkHoverColor());
            marks.append(mark);
        }
    }
    setExtraSelections(marks);
}
