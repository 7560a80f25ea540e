/*
 * Draws its 20 x 20 pictures in code and hands the normal and the pressed one to the picture
 * button it is based on. Both are painted in the constructor, so a press only swaps pixmaps.
 */
#include "controls/glyphbutton.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kInkBlue(3, 126, 226);

// A closed outline through the corners in order.
QPainterPath outline(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    auto it = corners.begin();
    path.moveTo(*it);
    for (++it; it != corners.end(); ++it)
        path.lineTo(*it);
    path.closeSubpath();
    return path;
}
} // namespace

GlyphButton::GlyphButton(Glyph glyph, QWidget *parent)
    : PictureButton(picture(glyph, false), parent)
{
    setPictures(picture(glyph, false), picture(glyph, true));
    setFixedSize(20, 20);
}

QPixmap GlyphButton::picture(Glyph glyph, bool pressed)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int o = pressed ? 1 : 0;
    // Moves the whole drawing right and down when pressed; the folder's outermost corner goes from
    // x 18 to 19 and still fits.
    p.translate(o, o);
    const QColor ink = pressed ? QColor(0, 90, 170) : kInkBlue;
    switch (glyph) {
    case Glyph::Browse: {
        // An open folder.
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 214, 110));
        p.drawPath(outline({{2, 5}, {7, 5}, {9, 7}, {16, 7}, {16, 16}, {2, 16}}));
        p.setBrush(QColor(255, 230, 150));
        // The front flap comes second because it overlaps the folder's body.
        p.drawPath(outline({{2, 16}, {5, 10}, {18, 10}, {16, 16}}));
        break;
    }
    case Glyph::Test: {
        // A loudspeaker.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(outline({{3, 8}, {7, 8}, {11, 4}, {11, 16}, {7, 12}, {3, 12}}));
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        // Angles count in sixteenths of a degree: from -50 degrees over a span of 100, so the wave
        // opens evenly about the horizontal.
        p.drawArc(QRectF(9, 6, 6, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(9, 3, 9, 14), -50 * 16, 100 * 16);
        break;
    }
    case Glyph::Font: {
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    }
    return pixmap;
}
