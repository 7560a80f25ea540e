/*
 * Paints small menu and toolbar pictures as vector shapes on a 20 x 20 logical canvas and hands
 * them out as icons. menuPicture keeps one icon per index in a cache; behind it sits an engine
 * that knows only the index until something is asked of it. The first request runs drawIcon, which
 * calls draw once per pixel scale, and the engine keeps the result. The cache and the engines hold
 * unlocked shared state and work on pixmaps, so all of this belongs on the GUI thread.
 */
#include "shell/ui/menupictures.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// Shared palette: changing one of these recolours every shape that uses it.
const QColor Ink(60, 60, 60);
const QColor Red(210, 40, 40);
const QColor MenuBlue(40, 110, 200);
const QColor Paper(255, 255, 255);
const QColor Yellow(250, 210, 80);
const QColor Green(40, 150, 60);

void page(QPainter &p, QRectF r = QRectF(4.5, 2.5, 11, 15))
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(r);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    // The text lines start 4 below the top and stop before reaching 2 above the bottom. The
    // default sheet runs from 2.5 to 17.5, which gives lines at 6.5, 9.5 and 12.5; 15.5 is already
    // excluded.
    for (qreal y = r.top() + 4; y < r.bottom() - 2; y += 3)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// `s` is half the width of the cross, measured from its centre `c`: centre 10 and s = 5 span 5 to
// 15, plus the round caps.
void cross(QPainter &p, QPointF c, qreal s)
{
    p.setPen(QPen(Red, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
    p.drawLine(c + QPointF(s, -s), c + QPointF(-s, s));
}

// Has a fixed place, with the tip at (7, 17), so it goes on top of a sheet that is already
// painted.
void pencil(QPainter &p)
{
    p.setPen(QPen(QColor(120, 80, 20), 1));
    p.setBrush(Yellow);
    QPolygonF body;
    body << QPointF(17, 5) << QPointF(19, 7) << QPointF(10, 16) << QPointF(7, 17) << QPointF(8, 14);
    p.drawPolygon(body);
}

// `from` and `to` must differ, because the direction is divided by the distance between them.
void arrow(QPainter &p, QPointF from, QPointF to, QColor colour)
{
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // `u` points along the shaft and `n` across it. Each head stroke runs from the tip 4 back and
    // 3 sideways: an arrow from (10, 11) to (19, 11) has u = (1, 0) and n = (0, 1), so its strokes
    // end at (15, 14) and (15, 8).
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    p.drawLine(to, to - u * 4 + n * 3);
    p.drawLine(to, to - u * 4 - n * 3);
}

void calendar(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(2.5, 3.5, 15, 14));
    // The frame's pen covers 2 to 3 on the left and 3 to 4 at the top, so this band on whole
    // coordinates meets its inner edge without painting over it.
    p.fillRect(QRectF(3, 4, 14, 4), Red);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // Columns 5, 8, 11, 14 and rows 10, 13, 16 give twelve day dots.
    for (int x = 5; x < 17; x += 3)
        for (int y = 10; y < 17; y += 3)
            p.drawPoint(x, y);
}

// Placed to the right, starting at 7.5, which leaves the left part of the canvas for an arrow.
void disk(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(MenuBlue);
    p.drawRect(QRectF(7.5, 4.5, 11, 12));
    p.fillRect(QRectF(10, 5, 6, 4), Paper);
    p.fillRect(QRectF(10, 12, 6, 4), QColor(200, 200, 200));
}

// Painted from back to front: board, sheet, clip. Each brush fill hides what lies under it.
void clipboard(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(190, 140, 80));
    p.drawRect(QRectF(3.5, 3.5, 12, 15));
    p.setBrush(Paper);
    p.drawRect(QRectF(5.5, 5.5, 8, 11));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(7.5, 2.5, 4, 2));
}

// Paints one picture with the painter's current transform. Neither the cases nor the helpers save
// the painter, so a helper leaves its pen and brush behind, and a case that goes on drawing must
// set its own. An index without a case paints nothing and leaves the canvas as it was.
void draw(QPainter &p, int index)
{
    using namespace MenuPicture;
    switch (index) {
    case Hide:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 3.5, 15, 12));
        p.fillRect(QRectF(3, 4, 14, 3), MenuBlue);
        arrow(p, QPointF(8, 9), QPointF(15, 16), Green);
        break;
    case Import:
        clipboard(p);
        arrow(p, QPointF(19, 11), QPointF(11, 11), Green);
        break;
    case Export:
        clipboard(p);
        arrow(p, QPointF(10, 11), QPointF(19, 11), Green);
        break;
    case Exit:
        cross(p, QPointF(10, 10), 5);
        break;
    case Calendar:
        calendar(p);
        break;
    case Contact:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(250, 240, 210));
        p.drawRoundedRect(QRectF(1.5, 4.5, 17, 12), 2, 2);
        p.setBrush(MenuBlue);
        p.drawEllipse(QRectF(4, 7, 5, 5));
        p.drawLine(QPointF(11, 8.5), QPointF(16, 8.5));
        p.drawLine(QPointF(11, 11.5), QPointF(16, 11.5));
        p.drawLine(QPointF(4, 14.5), QPointF(9, 14.5));
        break;
    case Keys:
        p.setPen(QPen(QColor(150, 110, 20), 1.5));
        p.setBrush(Yellow);
        p.drawEllipse(QRectF(2, 3, 7, 7));
        p.drawLine(QPointF(8, 8), QPointF(17, 17));
        p.drawLine(QPointF(14, 14), QPointF(16, 12));
        p.drawLine(QPointF(12, 12), QPointF(14, 10));
        break;
    case UserName:
        p.setPen(QPen(Ink, 1));
        p.setBrush(MenuBlue);
        p.drawEllipse(QRectF(6.5, 2.5, 7, 7));
        // Angles are in sixteenths of a degree, so this is the upper half of the ellipse. Its box
        // reaches down to 22.5, outside the canvas, but the flat side lies at the centre height of
        // 16.5.
        p.drawChord(QRectF(3.5, 10.5, 13, 12), 0, 180 * 16);
        break;
    case AccountId:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(1.5, 4.5, 17, 12), 2, 2);
        p.fillRect(QRectF(2, 7, 16, 2), MenuBlue);
        p.setPen(QPen(Ink, 1));
        {
            QFont digits = p.font();
            // A pixel size is in canvas units here and grows with the pixmap's scale, so the
            // digits keep their proportion to the card on any screen.
            digits.setPixelSize(6);
            p.setFont(digits);
        }
        p.drawText(QRectF(2, 9, 16, 7), Qt::AlignCenter, QStringLiteral("123"));
        break;
    case Note:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Yellow);
        p.drawRect(QRectF(2.5, 2.5, 13, 15));
        pencil(p);
        break;
    case Today:
        calendar(p);
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        // The clock face is filled, so it covers the corner of the calendar beneath it. Both hands
        // start at its centre, (14.5, 14.5).
        p.drawEllipse(QRectF(10.5, 10.5, 8, 8));
        p.drawLine(QPointF(14.5, 14.5), QPointF(14.5, 12));
        p.drawLine(QPointF(14.5, 14.5), QPointF(16.5, 14.5));
        break;
    case Tools:
        p.setPen(QPen(QColor(110, 110, 120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 15), QPointF(13, 7));
        p.setPen(QPen(QColor(110, 110, 120), 2));
        p.setBrush(Qt::NoBrush);
        // The arc starts at 200 degrees and runs 280 counter-clockwise to 120, which leaves an
        // opening of 80 degrees at the upper left.
        p.drawArc(QRectF(11, 2, 7, 7), 200 * 16, 280 * 16);
        p.setPen(QPen(Red, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(14, 14));
        break;
    case Check:
        p.setPen(QPen(Green, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(4, 10) << QPointF(8, 15) << QPointF(16, 4));
        break;
    case Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(MenuBlue);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        // Text is painted with the pen, which was switched off for the disc, so it has to be set
        // again before drawText.
        p.setPen(Paper);
        p.drawText(QRectF(2, 2, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Home:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Red);
        p.drawPolygon(QPolygonF() << QPointF(2, 10) << QPointF(10, 2.5) << QPointF(18, 10));
        p.setBrush(Paper);
        p.drawRect(QRectF(4.5, 10, 11, 8));
        p.setBrush(QColor(150, 100, 50));
        p.drawRect(QRectF(8.5, 13, 3, 5));
        break;
    case About: {
        p.setPen(Qt::NoPen);
        p.setBrush(MenuBlue);
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.setBrush(Paper);
        p.drawEllipse(QRectF(9, 5, 2.2, 2.2));
        p.drawRect(QRectF(9, 8.5, 2.2, 6.5));
        break;
    }
    case New:
        page(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Yellow);
        p.drawEllipse(QRectF(12, 1, 7, 7));
        break;
    case Edit:
        // The sheet sits 2 further left than the default one, to make room for the pencil.
        page(p, QRectF(2.5, 2.5, 11, 15));
        pencil(p);
        break;
    case Delete:
        page(p, QRectF(2.5, 2.5, 11, 15));
        cross(p, QPointF(14, 14), 3.5);
        break;
    case Emblem: {
        p.setPen(Qt::NoPen);
        // The gradient runs in canvas coordinates from corner to corner, so it scales with the
        // picture.
        QLinearGradient g(0, 0, 20, 20);
        g.setColorAt(0, QColor(80, 160, 240));
        g.setColorAt(1, QColor(30, 80, 170));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(1, 1, 18, 18), 4, 4);
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Paper);
        p.drawText(QRectF(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case Languages: {
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(MenuBlue);
        p.drawText(QRectF(0, 0, 11, 11), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(Red);
        // U+0416 is the Cyrillic capital Zhe; U+03A9 below is the Greek capital Omega.
        p.drawText(QRectF(9, 0, 11, 11), Qt::AlignCenter, QString(QChar(0x0416)));
        p.setPen(Green);
        p.drawText(QRectF(4, 9, 12, 11), Qt::AlignCenter, QString(QChar(0x03A9)));
        break;
    }
    case Restore:
        disk(p);
        arrow(p, QPointF(12, 10), QPointF(1.5, 10), Red);
        break;
    case Backup:
        disk(p);
        arrow(p, QPointF(1, 10), QPointF(11, 10), Red);
        break;
    case Find:
    case FindNext:
        p.setPen(QPen(Ink, 2));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(3, 3, 9, 9));
        p.setPen(QPen(QColor(120, 80, 20), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 12), QPointF(17, 17));
        // Both searches share the magnifier; only the small arrow tells them apart.
        if (index == FindNext)
            arrow(p, QPointF(12, 4), QPointF(19, 4), Green);
        break;
    case Tip: {
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(255, 250, 200));
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2.5, 2.5, 15, 11), 3, 3);
        bubble.moveTo(6, 13.5);
        bubble.lineTo(5, 18);
        bubble.lineTo(10, 13.5);
        // simplified() merges the bubble and its tail into one outline. Without it the shared edge
        // at y = 13.5 would be drawn as a line across the tail's root.
        p.drawPath(bubble.simplified());
        break;
    }
    case Journex:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(150, 40, 40));
        p.drawRect(QRectF(3.5, 2.5, 13, 15));
        p.fillRect(QRectF(14, 3, 2, 14), Paper);
        p.fillRect(QRectF(6, 6, 6, 2), Yellow);
        break;
    case Cut:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 12.5, 5, 5));
        p.drawEllipse(QRectF(12.5, 12.5, 5, 5));
        p.setPen(QPen(QColor(130, 130, 140), 1.5));
        p.drawLine(QPointF(6.5, 13), QPointF(14, 2));
        p.drawLine(QPointF(13.5, 13), QPointF(6, 2));
        break;
    case Copy:
        page(p, QRectF(2.5, 2.5, 10, 12));
        // The second sheet is filled with white, so it must come last to hide the overlapped part
        // of the first.
        page(p, QRectF(7.5, 6.5, 10, 12));
        break;
    case Paste:
        clipboard(p);
        page(p, QRectF(9.5, 8.5, 9, 10));
        break;
    case Print:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(QColor(170, 170, 180));
        p.drawRect(QRectF(2.5, 8.5, 15, 7));
        // Painted after the printer's body, so that the printed sheet seems to come out in front
        // of it.
        p.setBrush(Paper);
        p.drawRect(QRectF(5.5, 13.5, 9, 5));
        break;
    case Completed:
        page(p);
        p.setPen(QPen(Green, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF() << QPointF(7, 11) << QPointF(10, 15) << QPointF(18, 5));
        break;
    case Sticker:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Yellow);
        p.drawRect(QRectF(3.5, 4.5, 13, 13));
        p.setBrush(Red);
        p.drawEllipse(QRectF(8, 1.5, 4, 4));
        break;
    case TimeGrid:
        p.setPen(QPen(Ink, 1));
        p.setBrush(Paper);
        p.drawRect(QRectF(2.5, 2.5, 15, 15));
        p.setPen(QPen(QColor(160, 160, 160), 1));
        for (qreal y = 6.5; y < 17; y += 4)
            p.drawLine(QPointF(3, y), QPointF(17, y));
        // Painted after the lines at 6.5, 10.5 and 14.5, because the block covers part of the
        // middle one.
        p.fillRect(QRectF(7, 7, 9, 6), MenuBlue);
        break;
    case Dialer:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(70, 70, 80));
        p.drawRoundedRect(QRectF(2.5, 4.5, 15, 5), 2, 2);
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(5.5, 9.5, 9, 8));
        break;
    default:
        break;
    }
}
} // namespace

namespace {
// Renders one index into an icon holding a 20 and a 40 pixel pixmap. The icon is not null even
// when draw paints nothing, which drawn() relies on.
QIcon drawIcon(int index)
{
    QIcon icon;
    // Painted at two scales so that it stays sharp on high-density screens.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(20 * scale, 20 * scale);
        // Must precede the painter: it makes the painter map the 20 x 20 canvas onto all the
        // pixels. At scale 2, canvas point 10 lands on pixel 20 of 40.
        pixmap.setDevicePixelRatio(scale);
        // A new pixmap has undefined content, so it is cleared before anything is painted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, index);
        // The painting has to end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Draws the picture when it is first shown: most are in menus that are not open at the start.
// Every question goes to the drawn icon, so it looks as that icon does.
class LazyPictureEngine final : public QIconEngine
{
public:
    explicit LazyPictureEngine(int index) : m_index(index) {}

    // The copy takes along an icon that is already drawn, so such a clone does not paint again; a
    // clone made earlier draws its own.
    QIconEngine *clone() const override { return new LazyPictureEngine(*this); }
    // Answered without drawing, so that a mere null check does not trigger the painting. An
    // unknown index also counts as not null and takes up its blank space.
    bool isNull() override { return false; }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio is fixed at 1.0 so that the application's own ratio is not applied to the
        // size.
        return drawn().pixmap(size, 1.0, mode, state);
    }
    // Asked on high-density screens, with `size` in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // QIcon expects a logical size and multiplies by the ratio itself, so the scale is divided
        // out first: 40 x 40 at scale 2 becomes a request for 20 x 20 at ratio 2, which finds the
        // 40 pixel pixmap.
        return drawn().pixmap(size / scale, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }

private:
    // A null m_drawn means "not drawn yet". The reference stays valid as long as the engine lives.
    const QIcon &drawn()
    {
        if (m_drawn.isNull())
            m_drawn = drawIcon(m_index);
        return m_drawn;
    }

    int m_index;
    QIcon m_drawn;
};
} // namespace

// Copies of a QIcon share their engine, so one drawing serves every menu and toolbar that shows
// the index. Entries are never removed.
QIcon menuPicture(int index)
{
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(index);
    if (found != cache.constEnd())
        return *found;
    // The icon takes ownership of the engine.
    const QIcon icon(new LazyPictureEngine(index));
    cache.insert(index, icon);
    return icon;
}
