/*
 * Paints a tab as a stack of rounded rectangles, shadow first, then border, inner shadow and face,
 * each covering part of the one before. Their bottoms lie below the widget, where clipping hides
 * the lower corners and leaves just the top ones round. The mode shifts the top edge and picks the
 * colours of border, face and text; changing it also announces the new accessible mark.
 */
#include "controls/tabbutton.h"

#include "controls/core/caption.h"
#include "controls/core/gradientfill.h"
#include "controls/pixelpainting.h"

#include <QPainter>

#include <algorithm>

TabButton::TabButton(QWidget *parent) : TabButton(QStringLiteral("TabButton"), parent) {}

TabButton::TabButton(const QString &caption, QWidget *parent) : PaintedButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(75, 24);
    setCaption(caption);
}

void TabButton::setColor(QColor c) { setLook(m_color, c); }
void TabButton::setInactiveColor(QColor c) { setLook(m_inactiveColor, c); }
void TabButton::setModeFontColor(QColor c) { setLook(m_modeFontColor, c); }
void TabButton::setBorderColor(QColor c) { setLook(m_borderColor, c); }
void TabButton::setActiveBorderColor(QColor c) { setLook(m_activeBorderColor, c); }
void TabButton::setShadowColor1(QColor c) { setLook(m_shadowColor1, c); }
void TabButton::setShadowColor2(QColor c) { setLook(m_shadowColor2, c); }
void TabButton::setFontColor(QColor c) { setLook(m_fontColor, c); }
void TabButton::setMode(bool mode)
{
    // Returning here keeps notifyMarkChanged() for real changes of the selected tab.
    if (mode == m_mode)
        return;
    setLook(m_mode, mode);
    notifyMarkChanged();
}

QSize TabButton::sizeHint() const
{
    // The design size, wider or taller where the caption needs it.
    const QFontMetrics fm(font());
    // A 70-pixel caption asks for 80; a 40-pixel one asks for 50 and gets the minimum of 75.
    const int w = fm.horizontalAdvance(caption::shownText(caption())) + 10;
    return {std::max(75, w), std::max(24, fm.height() + 10)};
}

void TabButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    const int t = m_mode ? 0 : 2;

    // With H = 24 the bottom is 27 for the selected tab and 25 for the others. Corner 3 curves
    // just the last row, 26 or 24, which lies beyond the widget's last row, 23.
    pixel::roundRect(p, 0, t, W, H + 3 - t, 3, m_shadowColor1, m_shadowColor1);
    // No brush is passed, so this adds an outline and leaves the shadow inside it for the next
    // layers to cover.
    pixel::roundRect(p, 0, t, W, H + 5 - t, 5, m_mode ? m_activeBorderColor : m_borderColor);
    pixel::roundRect(p, 1, t + 1, W - 2, H + 5 - t, 5, m_shadowColor2, m_shadowColor2);
    const QColor face = m_mode ? m_activeColor : m_color;
    pixel::roundRect(p, 2, t + 1, W - 3, H + 5 - t, 5, face, face);
    if (m_mode)
        gradientFill(p, m_color, m_activeColor, 2, t + 2, W - 3, H, 1, H / 2);
    else
        gradientFill(p, m_inactiveColor, m_color, 2, t + 2, W - 3, H, 1, H / 2);
    if (!m_mode)
        pixel::line(p, 0, H - 1, W, H - 1, m_activeBorderColor);

    const QString shown = caption::shownText(caption());
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(shown);
    const int th = fm.height();
    const QColor textColor = m_mode ? m_modeFontColor : isMouseInside() ? m_activeFontColor : m_fontColor;
    const int x = (W - tw) / 2;
    // Half of the two-pixel drop of an unselected tab goes to its caption: H = 24 and a text
    // height of 14 give 5 when selected and 6 otherwise.
    const int y = (H - th) / 2 + (m_mode ? 0 : 1);
    drawCaption(p, x, y, QRect(QPoint(4, 4), QPoint(W - 5, H - 5)), textColor);
    if (hasKeyboardFocus())
        pixel::focusRect(p, 4, t + 3, W - 4, H - 2);
}
