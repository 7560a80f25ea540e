/*
 * Draws the dialer's pictures with QPainter onto transparent images. Each public function makes a
 * canvas, paints on it with antialiasing and ends the painter before the image is passed on. The
 * handset and the modem box are shared shapes: handset relies on the painter's transformation for
 * its size and place, while modemBox takes a rectangle and a scale.
 */
#include "addressbook/ui/dialerglyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A handset lying on its back, its ends raised.
void handset(QPainter &p, QColor color, bool down)
{
    p.save();
    // These steps make a half turn about (8, 8), sending (x, y) to (16 - x, 16 - y): the end at
    // (5, 11) lands at (11, 5).
    if (down) {
        p.translate(8, 9);
        p.rotate(180);
        p.translate(-8, -7);
    }
    QPainterPath path;
    path.moveTo(1, 8);
    path.cubicTo(1, 3, 15, 3, 15, 8);
    path.lineTo(15, 10);
    path.lineTo(11, 11);
    path.lineTo(10, 8);
    path.cubicTo(9, 7, 7, 7, 6, 8);
    path.lineTo(5, 11);
    path.lineTo(1, 10);
    path.closeSubpath();
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

void modemBox(QPainter &p, QRectF box, qreal scale)
{
    p.setPen(QPen(QColor(60, 60, 70), scale));
    p.setBrush(QColor(205, 210, 220));
    p.drawRoundedRect(box, 2 * scale, 2 * scale);
    p.setPen(Qt::NoPen);
    const QColor lights[] = {QColor(40, 200, 60), QColor(40, 200, 60), QColor(240, 170, 30)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        // At scale 1 in a box starting at 1.5, the lights are centred at x 4.5, 7.5 and 10.5.
        p.drawEllipse(QPointF(box.left() + (3 + 3 * i) * scale, box.bottom() - 2.5 * scale), scale, scale);
    }
}

QImage canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    return image;
}

QImage grey(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        // scanLine detaches the data first, so the caller's image keeps its colours.
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            // Squeezes the brightness into 96 to 223: opaque black gives 96, opaque white 255 / 2
            // + 96 = 223.
            const int g = qGray(row[x]) / 2 + 96;
            row[x] = qPremultiply(qRgba(g, g, g, alpha));
        }
    }
    return image;
}

} // namespace

QImage DialerGlyphs::glyph(Glyph which, bool enabled)
{
    QImage image = canvas(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case Glyph::Dial:
        handset(p, QColor(40, 170, 60), false);
        break;
    case Glyph::HangUp:
        handset(p, QColor(215, 45, 35), true);
        break;
    case Glyph::ModemSettings:
        modemBox(p, QRectF(1.5, 5.5, 13, 7), 1);
        p.setPen(QPen(QColor(60, 60, 70), 1));
        p.drawLine(QPointF(12, 5.5), QPointF(14, 1.5));
        break;
    case Glyph::SelectFields:
        p.setPen(QPen(QColor(3, 126, 226), 1.5));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(6, 3.5 + 4.5 * i), QPointF(15, 3.5 + 4.5 * i));
        p.setPen(QPen(QColor(40, 170, 60), 1.5));
        p.drawPolyline(QPolygonF({QPointF(1, 3.5), QPointF(2.5, 5), QPointF(4.5, 1.5)}));
        break;
    }
    // Painting must be finished before grey reads and rewrites the pixels.
    p.end();
    return enabled ? image : grey(image);
}

QImage DialerGlyphs::clearKey()
{
    QImage image = canvas(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 90), 1));
    p.setBrush(QColor(235, 235, 240));
    p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(5, 3.5), QPointF(15, 3.5), QPointF(15, 12.5), QPointF(5, 12.5)}));
    p.setPen(QPen(QColor(215, 45, 35), 1.5));
    p.drawLine(QPointF(7.5, 5.5), QPointF(12.5, 10.5));
    p.drawLine(QPointF(12.5, 5.5), QPointF(7.5, 10.5));
    p.end();
    return image;
}

QImage DialerGlyphs::modem()
{
    QImage image = canvas(32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    modemBox(p, QRectF(2, 12, 28, 14), 2);
    // Points are shifted first and then enlarged: (5, 11) becomes (9.5, 9) and lands at (11.875,
    // 11.25), just above the box, whose top is at 12.
    p.scale(1.25, 1.25);
    p.translate(4.5, -2);
    handset(p, QColor(40, 170, 60), false);
    p.end();
    return image;
}
