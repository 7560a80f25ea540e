/*
 * Draws the pictures of the editor's toolbar and its editing menu with QPainter, from small glyph
 * helpers that work in a box of 20 x 20 units. A toolbar index is first resolved to a button and a
 * state; the state decides the face, and the button's glyph is then drawn on it at four fifths of
 * its size. A menu index leads straight to its glyph, without a face. Some glyphs are taken from
 * the shell's own menu pictures instead of being drawn here. Toolbar pixmaps and menu icons are
 * kept in function-local caches, while large pictures are painted afresh on each call.
 */
#include "richtext/ui/editorpictures.h"

#include "shell/ui/menupictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor Ink(40, 40, 40);
const QColor Blue(40, 110, 200);
const QColor Red(210, 40, 40);
const QColor Green(40, 150, 60);
const QColor Paper(255, 255, 255);
const QColor Grey(150, 150, 150);
const QColor Yellow(250, 220, 60);

// --- glyphs, each in a 20 x 20 box ---

void letter(QPainter &p, const QString &text, bool bold, bool italic, bool underline, QRectF box = QRectF(2, 0, 16, 18))
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // The size is set in pixels, not points, so the letter follows the painter's scale and does
    // not grow with the screen's font resolution.
    f.setPixelSize(15);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Ink);
    p.drawText(box, Qt::AlignCenter, text);
}

void textLines(QPainter &p, Qt::Alignment align)
{
    p.setPen(QPen(Ink, 1));
    const int widths[] = {14, 9, 14, 9, 14};
    for (int i = 0; i < 5; ++i) {
        int w = widths[i];
        if (align == Qt::AlignJustify)
            w = 14;
        int x = 3;
        if (align == Qt::AlignHCenter)
            x = 3 + (14 - w) / 2;
        else if (align == Qt::AlignRight)
            x = 17 - w;
        const int y = 4 + i * 3;
        // The integer form of drawLine includes both end points, hence the - 1: a width of 14 from
        // x = 3 ends at 16.
        p.drawLine(x, y, x + w - 1, y);
    }
}

void listLines(QPainter &p, bool numbered)
{
    for (int i = 0; i < 3; ++i) {
        const int y = 5 + i * 5;
        if (numbered) {
            QFont f;
            f.setPixelSize(6);
            p.setFont(f);
            p.setPen(Blue);
            p.drawText(QRectF(1, y - 4, 5, 7), Qt::AlignCenter, QString::number(i + 1));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Blue);
            p.drawEllipse(QRectF(2, y - 1.5, 3, 3));
        }
        // Set again in each round, because the number leaves a blue pen and the bullet leaves
        // none.
        p.setPen(QPen(Ink, 1));
        p.drawLine(7, y, 17, y);
    }
}

void globe(QPainter &p, bool arrows)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 150), 1));
    p.setBrush(QColor(90, 160, 230));
    p.drawEllipse(QRectF(3.5, 3.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(7, 3.5, 6, 13));
    p.drawLine(QPointF(3.5, 10), QPointF(16.5, 10));
    if (arrows) {
        p.setPen(QPen(Green, 2, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock. This
        // arc runs from 30 to 90 degrees and the next one, opposite, from 210 to 270.
        p.drawArc(QRectF(1, 1, 18, 18), 30 * 16, 60 * 16);
        p.drawArc(QRectF(1, 1, 18, 18), 210 * 16, 60 * 16);
    }
}

void landscape(QPainter &p)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(170, 210, 250));
    p.drawRect(QRectF(2.5, 4.5, 15, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(Green);
    QPolygonF hill;
    hill << QPointF(3, 15) << QPointF(8, 9) << QPointF(12, 13) << QPointF(14, 11) << QPointF(17, 15);
    p.drawPolygon(hill);
    p.setBrush(Yellow);
    p.drawEllipse(QRectF(12, 6, 3, 3));
}

// A table of rows x columns in the box; `fill(row, column)` gives a cell colour or an invalid colour.
template<typename Fill>
void grid(QPainter &p, QRect box, int rows, int columns, Fill fill)
{
    // Cell sizes stay fractional so that the cells fill the box exactly: 16 units over 3 columns
    // give 5.33 each, where whole numbers would leave a gap at the right.
    const qreal cw = qreal(box.width()) / columns;
    const qreal rh = qreal(box.height()) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QColor col = fill(r, c);
            p.fillRect(QRectF(box.left() + c * cw, box.top() + r * rh, cw, rh), col.isValid() ? col : Paper);
        }
    // The lines come after the fills, which would otherwise cover half of them. There is one line
    // more than there are rows or columns, to close the outer edge. QRect::right() and bottom()
    // are one less than the real edge, so 1 is added: a box from 2 with width 16 has right() 17
    // and ends at 18.
    p.setPen(QPen(Grey, 1));
    for (int r = 0; r <= rows; ++r)
        p.drawLine(QPointF(box.left(), box.top() + r * rh), QPointF(box.right() + 1, box.top() + r * rh));
    for (int c = 0; c <= columns; ++c)
        p.drawLine(QPointF(box.left() + c * cw, box.top()), QPointF(box.left() + c * cw, box.bottom() + 1));
}

void tableGrid(QPainter &p)
{
    grid(p, QRect(2, 3, 16, 14), 4, 3, [](int r, int) { return r == 0 ? QColor(90, 140, 210) : QColor(); });
}

// `linesAt` is the height of the first of two text lines, the second being 2 lower. The box spans
// 2.5 to 17.5, so 5, 9 and 13 put the pair at the top, in the middle and at the bottom.
void markerBox(QPainter &p, int linesAt)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawRect(QRectF(3.5, 2.5, 13, 15));
    p.setPen(QPen(Blue, 1));
    for (int i = 0; i < 2; ++i)
        p.drawLine(6, linesAt + i * 2, 14, linesAt + i * 2);
}

// The body is laid out from its tip, up and to the right, reaching 9 units each way. A tip at (10,
// 17) therefore ends at x = 19 and y = 8, still inside the box.
void pen(QPainter &p, QPointF tip)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 80, 20), 1));
    p.setBrush(Yellow);
    QPolygonF body;
    body << tip << tip + QPointF(1, -3) << tip + QPointF(7, -9) << tip + QPointF(9, -7) << tip + QPointF(3, -1);
    p.drawPolygon(body);
}

void clock(QPainter &p, QRectF face)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1));
    p.setBrush(Paper);
    p.drawEllipse(face);
    const QPointF c = face.center();
    // The hands are fractions of the face, which has a radius of half its size, so they stay
    // inside the rim: on a face of 13 the upright one is 4.55 long against a radius of 6.5.
    p.drawLine(c, c + QPointF(0, -face.height() * 0.35));
    p.drawLine(c, c + QPointF(face.width() * 0.3, 0));
}

void tick(QPainter &p, QPointF at, qreal scale)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Green, 2.2 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF t;
    // Only the offsets and the pen width are scaled, not `at`, so the mark keeps its place when
    // its size changes. With `at` (6, 10) and a scale of 0.8 the points are (6, 12.4), (8.4, 14.8)
    // and (13.2, 9.2).
    t << at + QPointF(0, 3) * scale << at + QPointF(3, 6) * scale << at + QPointF(9, -1) * scale;
    p.drawPolyline(t);
}

void magnifier(QPainter &p, QPointF c, qreal r)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 70, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, which then covers its inner end. The factor 0.7 is
    // close to the cosine of 45 degrees, so the handle starts about on the rim.
    p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 1.7, r * 1.7));
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(c, r, r);
}

// The direction is reduced to unit length, so only its angle matters, but it must not be zero. The
// point lies 2 units beyond `to` and the base 3 behind it, 3 to either side. For `to` (3, 10) and
// direction (1, 0) the corners are (5, 10), (0, 13) and (0, 7).
void arrowHead(QPainter &p, QPointF to, QPointF direction)
{
    const qreal len = std::hypot(direction.x(), direction.y());
    const QPointF u = direction / len;
    const QPointF n(-u.y(), u.x());
    QPolygonF head;
    head << to + u * 2 << to - u * 3 + n * 3 << to - u * 3 - n * 3;
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPolygon(head);
}

void shared(QPainter &p, int menuIndex)
{
    // The picture arrives as a pixmap requested at 20 x 20 and is stretched to the box. When the
    // painter is scaled, as for large pictures, it is enlarged rather than redrawn like the other
    // glyphs.
    const QPixmap picture = menuPicture(menuIndex).pixmap(QSize(20, 20));
    p.drawPixmap(QRect(0, 0, 20, 20), picture);
}

// --- toolbar ---

// The glyph of a toolbar button by its normal picture index.
void toolbarGlyph(QPainter &p, int normal)
{
    using namespace ToolbarPictures;
    // Expects a normal index; a held or pressed one matches no case and draws nothing, so
    // makeToolbarPicture() subtracts the state first.
    switch (normal) {
    case Font:
        letter(p, QStringLiteral("A"), true, false, false, QRectF(0, 0, 14, 18));
        pen(p, QPointF(10, 17));
        break;
    case AlignLeft: textLines(p, Qt::AlignLeft); break;
    case Center: textLines(p, Qt::AlignHCenter); break;
    case AlignRight: textLines(p, Qt::AlignRight); break;
    case Justify: textLines(p, Qt::AlignJustify); break;
    case Bullets: listLines(p, false); break;
    case Numbering: listLines(p, true); break;
    case InsertHyperlink: globe(p, true); break;
    case InsertPicture: landscape(p); break;
    case InsertTable: tableGrid(p); break;
    case Cut: shared(p, MenuPicture::Cut); break;
    case Copy: shared(p, MenuPicture::Copy); break;
    case Paste: shared(p, MenuPicture::Paste); break;
    case Bold: letter(p, QStringLiteral("B"), true, false, false); break;
    case Italic: letter(p, QStringLiteral("I"), true, true, false); break;
    case Underline: letter(p, QStringLiteral("U"), true, false, true); break;
    case FontColor:
        // The letter's box is moved up by 2 to make room for the colour bar at 15.
        letter(p, QStringLiteral("A"), true, false, false, QRectF(2, -2, 16, 16));
        p.fillRect(QRectF(3, 15, 14, 3), Red);
        break;
    case Highlight:
        pen(p, QPointF(5, 13));
        p.fillRect(QRectF(3, 15, 14, 3), Yellow);
        break;
    case Find: shared(p, MenuPicture::Find); break;
    default: break;
    }
}

QPixmap makeToolbarPicture(int index)
{
    using namespace ToolbarPictures;
    static const int normals[] = {Font, AlignLeft, Center, AlignRight, Justify, Bullets, Numbering,
                                  InsertHyperlink, InsertPicture, InsertTable, Cut, Copy, Paste, Bold,
                                  Italic, Underline, FontColor, Highlight, Find};
    int normal = -1;
    // A button owns the indexes from its normal one up to its held or, if it latches, its pressed
    // one. Index 6 falls in Center's range 5 to 7 and is its held picture; 23 is the held picture
    // of InsertPicture. The ranges do not overlap, so at most one button matches, and -1 or 49
    // matches none. A new button must be added to `normals` too, or its pictures stay empty.
    for (int n : normals)
        if (index >= n && index < n + (latches(n) ? 3 : 2))
            normal = n;
    QPixmap pixmap(20, 20);
    // A new pixmap has undefined contents, so it is cleared even if nothing is drawn on it.
    pixmap.fill(Qt::transparent);
    if (normal < 0)
        return pixmap;
    const int state = index - normal;   // 0 normal, 1 held, 2 pressed
    const int shift = state == 0 ? 0 : 1;
    QPainter p(&pixmap);
    // The face: raised light blue, or white for a pressed button; held and pressed sit one
    // pixel right and down.
    const QRect face(shift, shift, 19, 19);
    p.fillRect(face, state == 2 ? Paper : QColor(214, 230, 250));
    // A light top and left edge makes the face look raised. A pressed button gets the dark colour
    // there as well, and so an even border.
    p.setPen(state == 2 ? QColor(120, 150, 200) : Paper);
    p.drawLine(face.topLeft(), face.topRight() - QPoint(1, 0));
    p.drawLine(face.topLeft(), face.bottomLeft() - QPoint(0, 1));
    p.setPen(QColor(120, 150, 200));
    p.drawLine(face.bottomLeft(), face.bottomRight());
    p.drawLine(face.topRight(), face.bottomRight());
    // The glyph, a little smaller than a menu picture, inside the face.
    p.translate(shift + 1.5, shift + 1.5);
    // Scaling comes after the translation, so the offset is in real pixels. The glyph box shrinks
    // to 16, and on a shifted button it spans 2.5 to 18.5 within a face from 1 to 20.
    p.scale(0.8, 0.8);
    toolbarGlyph(p, normal);
    return pixmap;
}

// --- menu ---

void menuGlyph(QPainter &p, int index)
{
    using namespace EditorMenuPictures;
    // The glyphs leave their pen, brush and render hints behind, so a painter serves for one
    // picture only.
    switch (index) {
    case Undo: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Blue, 2.2, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path;
        path.moveTo(6, 8);
        path.cubicTo(12, 3, 19, 8, 15, 15);
        p.drawPath(path);
        arrowHead(p, QPointF(5, 9), QPointF(-1, 0.6));
        break;
    }
    case Cut: shared(p, MenuPicture::Cut); break;
    case Copy: shared(p, MenuPicture::Copy); break;
    case Paste: shared(p, MenuPicture::Paste); break;
    case Font:
        letter(p, QStringLiteral("A"), true, false, false, QRectF(0, 0, 14, 18));
        pen(p, QPointF(10, 17));
        break;
    case Picture: landscape(p); break;
    case Hyperlink: globe(p, true); break;
    case InsertTable: tableGrid(p); break;
    case InsertRow:
        // The coloured middle cell stands for the new row, with the arrow pointing into the table.
        // The two delete pictures have a bar sticking out of the table and an arrow pointing away
        // from it.
        grid(p, QRect(3, 3, 14, 14), 3, 1, [](int r, int) { return r == 1 ? QColor(Blue) : QColor(); });
        arrowHead(p, QPointF(3, 10), QPointF(1, 0));
        break;
    case InsertColumn:
        grid(p, QRect(3, 3, 14, 14), 1, 3, [](int, int c) { return c == 1 ? QColor(Blue) : QColor(); });
        arrowHead(p, QPointF(10, 3), QPointF(0, 1));
        break;
    case DeleteRows:
        grid(p, QRect(6, 3, 12, 14), 3, 1, [](int, int) { return QColor(); });
        p.fillRect(QRect(1, 8, 10, 4), Blue);
        arrowHead(p, QPointF(1, 10), QPointF(-1, 0));
        break;
    case DeleteColumns:
        grid(p, QRect(3, 6, 14, 12), 1, 3, [](int, int) { return QColor(); });
        p.fillRect(QRect(8, 1, 4, 10), Blue);
        arrowHead(p, QPointF(10, 1), QPointF(0, -1));
        break;
    case MergeCells:
        grid(p, QRect(2, 3, 16, 14), 3, 3, [](int r, int) { return r == 0 ? QColor(90, 140, 210) : QColor(); });
        // Painted over the grid to hide the inner lines of the two lower rows, which then look
        // like one cell.
        p.fillRect(QRect(3, 8, 15, 9), QColor(255, 240, 180));
        break;
    case SplitVertically:
        grid(p, QRect(2, 3, 16, 14), 1, 2, [](int, int) { return QColor(255, 240, 180); });
        break;
    case SplitHorizontally:
        grid(p, QRect(2, 3, 16, 14), 3, 1, [](int, int) { return QColor(255, 240, 180); });
        break;
    case CellTop: markerBox(p, 5); break;
    case CellMiddle: markerBox(p, 9); break;
    case CellBottom: markerBox(p, 13); break;
    case TableProperties: {
        grid(p, QRect(1, 2, 13, 12), 3, 3, [](int r, int) { return r == 0 ? QColor(90, 140, 210) : QColor(); });
        // Switched on only after the grid, so that at normal size the table's lines are drawn
        // without smoothing.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(160, 160, 160));
        QPainterPath gear;
        const QPointF c(14, 14);
        // Sixteen points, 22.5 degrees apart, alternate between the radii 5.5 and 3.5 and so form
        // eight teeth. The first point, at (19.5, 14), only moves the path there; closeSubpath()
        // joins the last one to it.
        for (int i = 0; i < 16; ++i) {
            const qreal r = (i % 2) ? 3.5 : 5.5;
            const qreal a = i * M_PI / 8;
            const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            i ? gear.lineTo(pt) : gear.moveTo(pt);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.setBrush(Paper);
        p.drawEllipse(c, 1.5, 1.5);
        break;
    }
    case HorizontalLine:
        p.setPen(QPen(Grey, 1));
        p.drawLine(2, 4, 17, 4);
        p.drawLine(2, 15, 17, 15);
        p.fillRect(QRect(2, 8, 16, 4), Blue);
        break;
    case CellColor:
        p.fillRect(QRect(2, 14, 16, 4), Red);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(120, 80, 20), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 2), QPointF(9, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        p.drawEllipse(QRectF(5, 8, 5, 5));
        break;
    case DateAndTime: shared(p, MenuPicture::Today); break;
    case Date: shared(p, MenuPicture::Calendar); break;
    case Time: clock(p, QRectF(3.5, 3.5, 13, 13)); break;
    case SpellCheck: {
        QFont f;
        f.setPixelSize(8);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Blue);
        p.drawText(QRectF(0, 1, 20, 9), Qt::AlignCenter, QStringLiteral("ABC"));
        tick(p, QPointF(6, 10), 0.8);
        break;
    }
    case Thesaurus:
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(170, 40, 40));
        p.drawRect(QRectF(2.5, 3.5, 11, 14));
        p.fillRect(QRectF(3, 15, 10, 2), Paper);
        magnifier(p, QPointF(12, 10), 3.5);
        break;
    case Tick: shared(p, MenuPicture::Check); break;
    default: break;
    }
}
} // namespace

// Decides how many indexes a button takes in makeToolbarPicture(), so it must agree with the gaps
// in the Normal enum: 11 latching buttons with 3 pictures and 8 others with 2 make the 49. It
// takes normal indexes; a held or pressed one gives false.
bool ToolbarPictures::latches(int normal)
{
    switch (normal) {
    case AlignLeft: case Center: case AlignRight: case Justify: case Bullets: case Numbering:
    case Bold: case Italic: case Underline: case FontColor: case Highlight:
        return true;
    default:
        return false;
    }
}

// Each index is painted on its first request and then kept until the program ends. Unknown indexes
// are cached too, as transparent pixmaps. The cache has no lock, and pixmaps belong to the GUI
// thread anyway.
QPixmap ToolbarPictures::picture(int index)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(index);
    if (it == cache.end())
        it = cache.insert(index, makeToolbarPicture(index));
    return *it;
}

QIcon EditorMenuPictures::picture(int index)
{
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it != cache.end())
        return *it;
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    // An index outside the range leaves the pixmap transparent, so the caller gets a blank icon of
    // normal size and not a null one. The block also ends the painter before the pixmap goes into
    // the icon.
    if (index >= 0 && index < Count) {
        QPainter p(&pixmap);
        menuGlyph(p, index);
    }
    return *cache.insert(index, QIcon(pixmap));
}

QPixmap EditorMenuPictures::largePicture(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    if (index >= 0 && index < Count) {
        QPainter p(&pixmap);
        // Scaled coordinates often fall between pixels, so smoothing is on for the whole glyph
        // here.
        p.setRenderHint(QPainter::Antialiasing);
        // The divisor is a floating-point number to keep the fraction: a size of 48 gives 2.4,
        // where integer division would give 2 and leave a margin.
        p.scale(size / 20.0, size / 20.0);
        menuGlyph(p, index);
    }
    return pixmap;
}
