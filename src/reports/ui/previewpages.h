#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

class ReportPaginator;

// The print preview's page view: the current page of a laid-out report on a grey-blue
// background, framed and with its margins outlined. Only the page in view is painted, into one
// of a few cached images, so a long report costs no more than its layout; a page too large at
// its zoom to keep whole is painted only where it is in view.
class PreviewPages : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Mode { WholePage, PageWidth, Percent };

    explicit PreviewPages(QWidget *parent = nullptr);
    ~PreviewPages() override;

    // `pages` (laid out for a device of `deviceDpi`) must outlive the view or be replaced; null
    // shows nothing. Only the first `shown` pages are shown (all: -1), while the rest is being
    // formatted (they must exist). The cached pictures are dropped; the page stays where it was
    // when it exists.
    void setPages(const ReportPaginator *pages, qreal deviceDpi, int shown = -1);
    // More of the same pages shown (keeping the pictures of those shown).
    void setShown(int shown);
    int pageCount() const;
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);

    Mode mode() const { return m_mode; }
    int percent() const { return m_percent; }
    void setMode(Mode mode);
    // A fixed zoom (clamped to 1..500).
    void setPercent(int percent);

    // Pixels a page picture may have; a larger page is pictured only where in view.
    static constexpr qint64 WholePagePixels = 4'000'000;
    // Pixels all kept pictures may have together (the newest is always kept).
    static constexpr qint64 CachedPixels = 12'000'000;

    // How many page pictures are kept, and their pixels.
    int cachedPictures() const { return int(m_cache.size()); }
    qint64 cachedPixels() const;
    // The page's rectangle in the viewport.
    QRect pageRect() const;

signals:
    void zoomChanged(int percent);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Picture
    {
        int page;
        QSize size;   // the whole page's at the zoom
        QRect part;   // the piece of the page pictured, in the page's pixels
        QImage image;
    };
    QSizeF paperAt100() const;   // the sheet in screen pixels at 100 %
    void updateZoom();
    void updateScrollBars();
    const QImage &picture(int page, QSize size, const QRect &part);

    const ReportPaginator *m_pages = nullptr;
    qreal m_deviceDpi = 96;
    int m_shown = -1;
    int m_page = 0;
    Mode m_mode = Mode::WholePage;
    int m_percent = 100;
    // A click on the page toggles 100 % and the zoom before it.
    Mode m_modeBefore = Mode::WholePage;
    int m_percentBefore = 100;
    bool m_toggled = false;
    QPoint m_pressAt;
    bool m_pressed = false;
    QList<Picture> m_cache;   // newest first
};
