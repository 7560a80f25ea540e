/*
 * Paints a flat command button anew from its current state: enabled or not, under the mouse, in
 * mode, pressed. Setters pass their field through setLook, and the glyph is prepared once when it
 * is set rather than at each repaint. The size hint and the painting both start the caption after
 * the glyph width plus the spacings, so a change to that layout has to be made in both.
 */
#include "controls/sectionbutton.h"

#include "controls/core/caption.h"
#include "controls/pixelpainting.h"

#include <QPainter>

#include <algorithm>

SectionButton::SectionButton(QWidget *parent) : SectionButton(QStringLiteral("KeskButton"), parent) {}

SectionButton::SectionButton(const QString &caption, QWidget *parent) : PaintedButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(75, 25);
    setCaption(caption);
}

void SectionButton::setColor(QColor c) { setLook(m_color, c); }
void SectionButton::setModeFontColor(QColor c) { setLook(m_modeFontColor, c); }
void SectionButton::setFontColor(QColor c) { setLook(m_fontColor, c); }
void SectionButton::setMode(bool mode)
{
    if (mode == m_mode)
        return;
    setLook(m_mode, mode);
    // Comes after the mode has changed, because accessibleMark() reads m_mode. The early return
    // above keeps an unchanged mode from being announced.
    notifyMarkChanged();
}
void SectionButton::setGlyphSpacing(int spacing) { setLook(m_glyphSpacing, spacing); }
void SectionButton::setTextSpacing(int spacing) { setLook(m_textSpacing, spacing); }

void SectionButton::setGlyph(const QImage &glyph)
{
    // Kept as given for glyph(); painting and measuring use the copy below, whose key colour is
    // cleared.
    m_glyph = glyph;
    m_paintedGlyph = pixel::transparentGlyph(glyph);
    update();
}

QSize SectionButton::sizeHint() const
{
    // The design size, wider or taller where the caption needs it.
    const QFontMetrics fm(font());
    const int glyph = m_paintedGlyph.isNull() ? 0 : m_paintedGlyph.width() + m_glyphSpacing;
    // A 16-pixel glyph, the default spacings and a 60-pixel caption give 20 + 4 + 60 + 4 = 88.
    // Without the glyph the sum is 68 and the minimum of 75 applies.
    const int w = glyph + m_textSpacing + fm.horizontalAdvance(caption::shownText(caption())) + 4;
    const int h = std::max(fm.height(), m_paintedGlyph.height()) + 6;
    return {std::max(75, w), std::max(25, h)};
}

void SectionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    const bool enabled = isEnabled();
    // Moves caption, accelerator line and glyph together by one pixel, so that the whole content
    // sinks with the press.
    const int pr = enabled && isDowned() ? 1 : 0;
    const int g = m_paintedGlyph.isNull() ? 0 : m_paintedGlyph.width() + m_glyphSpacing;
    const QFontMetrics fm(font());
    const int th = fm.height();
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);

    QColor textColor;
    if (enabled) {
        const bool active = isMouseInside() || m_mode;
        const QColor brush = active ? m_activeColor : m_color;
        const QColor pen = active ? m_activeRectColor : m_color;
        p.fillRect(rect(), brush);
        pixel::frameRect(p, 0, 0, W, H, pen);
        // Swapping the light and dark edges turns the raised look into a sunken one.
        const QColor topLeft = isDowned() ? shadow : highlight;
        const QColor bottomRight = isDowned() ? highlight : shadow;
        pixel::line(p, 0, 0, W, 0, topLeft);
        pixel::line(p, 0, 0, 0, H, topLeft);
        // Drawn after the top and left lines, so the bottom-left and top-right corner pixels take
        // the bottom-right colour.
        pixel::line(p, 0, H - 1, W, H - 1, bottomRight);
        pixel::line(p, W - 1, 0, W - 1, H, bottomRight);
        // Mode wins over the mouse for the text colour, although the face treats the two alike.
        textColor = m_mode ? m_modeFontColor : isMouseInside() ? m_activeFontColor : m_fontColor;
    } else {
        p.fillRect(rect(), m_color);
        pixel::line(p, 0, 0, W, 0, shadow);
        pixel::line(p, 0, 0, 0, H, shadow);
        pixel::line(p, 0, H - 1, W, H - 1, shadow);
        pixel::line(p, W - 1, 0, W - 1, H, shadow);
        textColor = QColor(161, 161, 146);
    }

    const int textX = g + m_textSpacing + pr;
    const int textY = (H - th) / 2 + pr;
    // These corner points are inclusive, so W - 3 and H - 3 bound the same area as the exclusive W
    // - 2 and H - 2 of the focus rectangle.
    drawCaption(p, textX, textY, QRect(QPoint(g + m_textSpacing, 2), QPoint(W - 3, H - 3)), textColor);
    drawAcceleratorLine(p, textX, textY, textColor);
    if (hasKeyboardFocus())
        pixel::focusRect(p, 2, 2, W - 2, H - 2);

    if (g) {
        // Centres the glyph between two-pixel margins: height 25 and a 16-pixel glyph give (25 - 4
        // - 16) / 2 + 2 = 4.
        const int t = (H - 4 - m_paintedGlyph.height()) / 2 + 2;
        p.drawImage(QPoint(m_glyphSpacing + pr, t + pr), m_paintedGlyph);
    }
}
