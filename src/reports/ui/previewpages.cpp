/*
 * Shows one page of a paginated report, scaled to the window or to a fixed percentage. setPages,
 * resizing and the mode calls lead to updateZoom, which works out the percentage and the scroll
 * ranges; painting then takes its geometry from pageRect and its pixels from picture, which keeps
 * recent images. Pages count from 1, and page 0 means there is nothing to show. The paginator is
 * only borrowed, and its units are dots of the printing device, so sizes are converted to screen
 * pixels first.
 */
#include "reports/ui/previewpages.h"

#include "reports/reportpaginator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QColor Background(144, 153, 174);
const QColor PageBorder(43, 106, 197);
constexpr int Gap = 10;
constexpr int CachedPictures = 3;

} // namespace

PreviewPages::PreviewPages(QWidget *parent) : QAbstractScrollArea(parent)
{
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Background);
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

PreviewPages::~PreviewPages() = default;

void PreviewPages::setPages(const ReportPaginator *pages, qreal deviceDpi, int shown)
{
    m_pages = pages;
    m_shown = shown;
    m_deviceDpi = deviceDpi > 0 ? deviceDpi : 96;
    // Pictures are looked up by page number, size and part, none of which tells one report from
    // another, so the old ones must go.
    m_cache.clear();
    const int count = pageCount();
    // With 5 pages, page 0 becomes 1 and page 9 becomes 5; with none, the page is 0.
    const int page = count == 0 ? 0 : qBound(1, m_page, count);
    updateZoom();
    if (page != m_page) {
        m_page = page;
        emit currentPageChanged(m_page);
    }
    viewport()->update();
}

void PreviewPages::setShown(int shown)
{
    // The cache stays, since the pages already pictured have not changed.
    m_shown = shown;
    viewport()->update();
}

int PreviewPages::pageCount() const
{
    if (!m_pages)
        return 0;
    // Those being formatted would be laid out whole to be counted.
    return m_shown < 0 ? m_pages->pageCount() : m_shown;
}

void PreviewPages::setCurrentPage(int page)
{
    const int count = pageCount();
    page = count == 0 ? 0 : qBound(1, page, count);
    // An unchanged page keeps its scroll position and sends no signal.
    if (page == m_page)
        return;
    m_page = page;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(m_page);
}

void PreviewPages::setMode(Mode mode)
{
    m_mode = mode;
    // An explicit choice of zoom ends the click toggle, so the next click starts a new one.
    m_toggled = false;
    updateZoom();
}

void PreviewPages::setPercent(int percent)
{
    m_mode = Mode::Percent;
    m_toggled = false;
    const int bounded = qBound(1, percent, 500);
    if (bounded != m_percent) {
        m_percent = bounded;
        updateScrollBars();
        viewport()->update();
        emit zoomChanged(m_percent);
    } else {
        // The percentage is the same, so the page needs no repaint and listeners no signal.
        updateScrollBars();
    }
}

QSizeF PreviewPages::paperAt100() const
{
    if (!m_pages)
        return {};
    // Converts device dots to screen pixels: at 600 device dpi and 96 screen dpi, a sheet 4960
    // dots wide becomes 793.6 pixels.
    const qreal factor = logicalDpiX() / m_deviceDpi;
    return m_pages->paperRect().size() * factor;
}

void PreviewPages::updateZoom()
{
    int percent = m_percent;
    const QSizeF paper = paperAt100();
    if (m_mode != Mode::Percent && !paper.isEmpty()) {
        const QSize room = viewport()->size() - QSize(2 * Gap, 2 * Gap);
        qreal scale = room.width() / paper.width();
        if (m_mode == Mode::WholePage)
            scale = qMin(scale, room.height() / paper.height());
        // Rounded down so that the page does not outgrow the room. A viewport 500 wide leaves 480
        // between the gaps, and 480 / 793.6 gives 60 percent.
        percent = qBound(1, int(std::floor(scale * 100)), 500);
    }
    const bool changed = percent != m_percent;
    m_percent = percent;
    updateScrollBars();
    viewport()->update();
    // Sent last, when the percentage and scroll ranges already agree, so a listener reads a
    // consistent state.
    if (changed)
        emit zoomChanged(m_percent);
}

void PreviewPages::updateScrollBars()
{
    const QSizeF paper = paperAt100() * (m_percent / 100.0);
    const QSize content(int(paper.width()) + 2 * Gap, int(paper.height()) + 2 * Gap);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

QRect PreviewPages::pageRect() const
{
    if (m_page == 0)
        return {};
    const QSizeF paper = paperAt100() * (m_percent / 100.0);
    const QSize size(qMax(1, int(paper.width())), qMax(1, int(paper.height())));
    const QSize view = viewport()->size();
    // Centres a page smaller than the view and otherwise starts it at the gap, less the scroll
    // offset. In a view 500 wide, a page of 476 starts at 12, while one of 800 starts at 10 when
    // not scrolled.
    const int x = qMax(Gap, (view.width() - size.width()) / 2) - horizontalScrollBar()->value();
    const int y = qMax(Gap, (view.height() - size.height()) / 2) - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

qint64 PreviewPages::cachedPixels() const
{
    qint64 pixels = 0;
    for (const Picture &picture : m_cache)
        pixels += qint64(picture.image.width()) * picture.image.height();
    return pixels;
}

// Returns the cached image for this page, zoom and part, painting it if needed. The reference
// points into the cache, so it must be used before the next call, which may reorder or drop
// entries.
const QImage &PreviewPages::picture(int page, QSize size, const QRect &part)
{
    for (qsizetype i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].page == page && m_cache[i].size == size && m_cache[i].part == part) {
            // Moving a hit to the front makes the last entry the one least recently used, which is
            // the one dropped first.
            m_cache.move(i, 0);
            return m_cache.front().image;
        }
    }
    QImage image(part.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // The header and footer fonts resolve against the painter's device: give the picture the
    // printer's resolution so that they come out at the size they print.
    const int dotsPerMeter = qRound(m_deviceDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    {
        // The inner block ends the painter before the image is copied into the cache.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QRectF paper = m_pages->paperRect();
        // Painter transforms apply to coordinates in reverse order of the calls: the sheet's
        // corner goes to the origin, then device dots scale to the zoomed size, then the wanted
        // part moves to the image's corner.
        painter.translate(-part.topLeft());
        painter.scale(size.width() / paper.width(), size.height() / paper.height());
        painter.translate(-paper.topLeft());
        m_pages->paintPage(painter, page);
    }
    m_cache.prepend({page, size, part, image});
    // Drops the oldest until at most three pictures are left and their pixels fit the limit. The
    // size test keeps the newest even when it exceeds the limit alone, as it is about to be
    // returned.
    while (m_cache.size() > CachedPictures || (m_cache.size() > 1 && cachedPixels() > CachedPixels))
        m_cache.removeLast();
    return m_cache.front().image;
}

void PreviewPages::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (!m_pages || m_page == 0)
        return;
    QPainter painter(viewport());
    const QRect page = pageRect();
    QRect part(QPoint(0, 0), page.size());
    // An oversized page is cut to its visible part, expressed from the page's corner. With the
    // page at (-300, -500) and filling an 800 x 600 view, the part starts at (300, 500) and is
    // drawn back at (0, 0).
    if (qint64(page.width()) * page.height() > WholePagePixels)
        part = page.intersected(viewport()->rect()).translated(-page.topLeft());
    if (!part.isEmpty())
        painter.drawImage(page.topLeft() + part.topLeft(), picture(m_page, page.size(), part));
    painter.setPen(QPen(PageBorder, 1));
    painter.setBrush(Qt::NoBrush);
    // A one pixel outline covers one pixel more than its rectangle's width and height, so this
    // frame lies just outside the page and hides none of it.
    painter.drawRect(page.adjusted(-1, -1, 0, 0));
    // The margins: the print area within the sheet.
    const QRectF paper = m_pages->paperRect();
    const QRectF area = m_pages->printArea();
    const qreal sx = page.width() / paper.width();
    const qreal sy = page.height() / paper.height();
    const QRectF margins(page.left() + (area.left() - paper.left()) * sx, page.top() + (area.top() - paper.top()) * sy,
                         area.width() * sx, area.height() * sy);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawRect(margins);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
    }
}

void PreviewPages::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The dotted focus frame is drawn in paintEvent, so gaining or losing focus needs a repaint.
    viewport()->update();
}

void PreviewPages::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void PreviewPages::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitting modes get a new percentage from the new size; a fixed zoom only gets new scroll
    // ranges.
    updateZoom();
}

void PreviewPages::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressAt = event->position().toPoint();
    QAbstractScrollArea::mousePressEvent(event);
}

void PreviewPages::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a left press and release less than 4 pixels apart, horizontal and vertical
    // distance added: a move of (2, 1) counts, (2, 2) does not. It must also end on the page.
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && (event->position().toPoint() - m_pressAt).manhattanLength() < 4
                       && pageRect().contains(event->position().toPoint());
    m_pressed = false;
    if (!click)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    if (m_toggled) {
        const Mode mode = m_modeBefore;
        const int percent = m_percentBefore;
        if (mode == Mode::Percent)
            setPercent(percent);
        else
            setMode(mode);
    } else {
        // Saved before setPercent, which overwrites both the mode and the percentage. The toggle
        // flag is set after it for the same reason, as setPercent clears it.
        const Mode mode = m_mode;
        const int percent = m_percent;
        setPercent(100);
        m_modeBefore = mode;
        m_percentBefore = percent;
        m_toggled = true;
    }
}
