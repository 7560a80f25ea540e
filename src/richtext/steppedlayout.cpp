#include "richtext/steppedlayout.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>


SteppedLayout::SteppedLayout(QTextDocument *document)
    : QObject(document->documentLayout()), m_document(document)
{
    document->documentLayout()->installEventFilter(this);
    m_ticks.setSingleShot(true);
    m_ticks.setInterval(0);
    connect(&m_ticks, &QTimer::timeout, this, &SteppedLayout::stepLater);
}

// Qt's layout runs two timers: its lazy pass (10 ms), taken here, and a 0 ms one that reports the
// size and stops itself once it has run, so it must get through: held back, it fires for ever.
bool SteppedLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Timer)
        return false;
    const int id = static_cast<QTimerEvent *>(event)->timerId();
    bool passTimer = false;
    bool passUnderWay = false;
    if (const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(watched->thread())) {
        for (const QAbstractEventDispatcher::TimerInfo &timer : dispatcher->registeredTimers(watched)) {
            if (timer.interval > 0) {
                passUnderWay = true;
                passTimer = passTimer || timer.timerId == id;
            }
        }
    }
    // Qt's pass under way means one begun afresh (a new width), which goes on here from the start.
    if (passUnderWay && m_onEventLoop && !m_ticks.isActive()) {
        m_laidOutTo = 0;
        m_ticks.start();
    }
    return passTimer;
}

bool SteppedLayout::step(int ms)
{
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const qint64 total = m_document->characterCount();
    // Qt lays out as far as a paragraph asked for; the stride follows the time a stride took.
    QElapsedTimer clock;
    clock.start();
    while (m_laidOutTo < total && clock.elapsed() < ms) {
        QElapsedTimer stride;
        stride.start();
        qint64 to = std::min(total - 1, m_laidOutTo + m_stride.size());
        // A stride ends past the table it reaches into: a table laid out in part comes out
        // otherwise than one laid out whole.
        QTextBlock block = m_document->findBlock(int(to));
        QTextFrame *frame = QTextCursor(block).currentFrame();
        while (frame && frame->parentFrame() && frame->parentFrame() != m_document->rootFrame())
            frame = frame->parentFrame();
        if (frame && frame != m_document->rootFrame()) {
            to = std::min(total - 1, qint64(frame->lastPosition()) + 1);
            block = m_document->findBlock(int(to));
        }
        layout->blockBoundingRect(block);
        m_laidOutTo = std::max<qint64>(to + 1, block.position() + block.length());
        m_stride.took(stride.elapsed(), ms);
    }
    return m_laidOutTo >= total;
}

double SteppedLayout::share() const
{
    // A new width on the event loop is laid out afresh from its next stride.
    if (m_onEventLoop && m_document->pageSize() != m_pageSize)
        return 0.0;
    const qint64 total = m_document->characterCount();
    return total <= 0 ? 1.0 : std::min(1.0, double(m_laidOutTo) / double(total));
}

void SteppedLayout::stepOnEventLoop()
{
    m_onEventLoop = true;
    m_laidOutTo = 0;
    m_ticks.start();
}

void SteppedLayout::stepLater()
{
    if (m_document->pageSize().isNull())
        return;   // no layout while the document has no width
    // Another width lays the document out afresh.
    if (m_document->pageSize() != m_pageSize) {
        m_pageSize = m_document->pageSize();
        m_laidOutTo = 0;
    }
    const bool done = step(StrideSlice);
    // Qt tells of the size from its timer, taken here: a view's scroll bars follow this.
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const QRectF last = layout->blockBoundingRect(m_document->findBlock(int(std::max<qint64>(0, m_laidOutTo - 1))));
    emit layout->documentSizeChanged(QSizeF(m_document->pageSize().width(), last.bottom()));
    if (!done)
        m_ticks.start();
}
