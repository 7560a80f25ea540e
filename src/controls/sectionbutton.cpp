#include "controls/sectionbutton.h"

#include "controls/core/caption.h"
#include "controls/pixelpainting.h"

#include <QPainter>

SectionButton::SectionButton(QWidget *parent) : SectionButton(QStringLiteral("KeskButton"), parent) {}

SectionButton::SectionButton(const QString &caption, QWidget *parent) : PaintedButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(75, 25);
    setCaption(caption);
}

void SectionButton::setColor(QColor c)
{
    if (c == m_color)
        return;
    m_color = c;
    update();
}

void SectionButton::setModeFontColor(QColor c)
{
    if (c == m_modeFontColor)
        return;
    m_modeFontColor = c;
    update();
}

void SectionButton::setFontColor(QColor c)
{
    if (c == m_fontColor)
        return;
    m_fontColor = c;
    update();
}

void SectionButton::setMode(bool mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    update();
}

void SectionButton::setGlyphSpacing(int spacing)
{
    if (spacing == m_glyphSpacing)
        return;
    m_glyphSpacing = spacing;
    update();
}

void SectionButton::setTextSpacing(int spacing)
{
    if (spacing == m_textSpacing)
        return;
    m_textSpacing = spacing;
    update();
}

void SectionButton::setGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    m_paintedGlyph = pixel::transparentGlyph(glyph);
    update();
}

void SectionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    const bool enabled = isEnabled();
    const int pr = enabled && isDowned() ? 1 : 0;
    const int g = m_paintedGlyph.isNull() ? 0 : m_paintedGlyph.width() + m_glyphSpacing;
    const QString shown = caption::shownText(caption());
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
        const QColor topLeft = isDowned() ? shadow : highlight;
        const QColor bottomRight = isDowned() ? highlight : shadow;
        pixel::line(p, 0, 0, W, 0, topLeft);
        pixel::line(p, 0, 0, 0, H, topLeft);
        pixel::line(p, 0, H - 1, W, H - 1, bottomRight);
        pixel::line(p, W - 1, 0, W - 1, H, bottomRight);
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
    p.save();
    p.setClipRect(QRect(QPoint(g + m_textSpacing, 2), QPoint(W - 3, H - 3)));
    p.setFont(font());
    p.setPen(textColor);
    p.drawText(textX, textY + fm.ascent(), shown);
    p.restore();

    const int acc = caption::underlineIndex(caption());
    if (acc >= 0) {
        const int x0 = textX + fm.horizontalAdvance(shown.left(acc));
        const int x1 = textX + fm.horizontalAdvance(shown.left(acc + 1));
        pixel::line(p, x0, textY + th, x1, textY + th, textColor);
    }

    if (g) {
        const int t = (H - 4 - m_paintedGlyph.height()) / 2 + 2;
        p.drawImage(QPoint(m_glyphSpacing + pr, t + pr), m_paintedGlyph);
    }
}
