/*
 * Paints and sizes a push button built up from pixel lines and gradients, and decides what a click
 * does to the dialog around it. sizeHint() and paintEvent() share one arithmetic for caption,
 * glyph and clip, so a margin changed in one has to be changed in the other. Painting picks the
 * disabled, pressed, hovered or plain look from the current state on each call. A click passes the
 * check of typed fields first, then the base class, and ends the dialog last.
 */
#include "controls/dialogbutton.h"

#include "controls/core/caption.h"
#include "controls/core/gradientfill.h"
#include "controls/pixelpainting.h"
#include "controls/typededit.h"

#include <QDialog>
#include <QPainter>
#include <QPointer>

#include <algorithm>

DialogButton::DialogButton(QWidget *parent) : DialogButton(QStringLiteral("XP Button"), parent) {}

DialogButton::DialogButton(const QString &caption, QWidget *parent) : PaintedButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(75, 25);
    setCaption(caption);
}

// m_glyph keeps the picture as given, for glyph(); only the copy with the transparent background
// is measured and painted. updateGeometry() is needed because sizeHint() counts the glyph's width
// and height.
void DialogButton::setGlyph(const QImage &glyph)
{
    m_glyph = glyph;
    m_paintedGlyph = pixel::transparentGlyph(glyph);
    updateGeometry();
    update();
}

QSize DialogButton::sizeHint() const
{
    // The caption, centred in what the glyph leaves, stays inside the painting's clip: from 4
    // (the glyph's width + 9 with a glyph) to W - 5, with a pixel of air either side.
    const QFontMetrics fm(font());
    const int g = m_paintedGlyph.isNull() ? 0 : m_paintedGlyph.width();
    const int tw = fm.horizontalAdvance(caption::shownText(caption()));
    // A glyph 16 wide and a caption 60 wide give 96; paintEvent() then puts the text at 16 + (96 -
    // 60 - 16) / 2 = 26, one pixel inside the clip that starts at 25.
    const int w = tw + g + (g ? 20 : 14);
    const int h = std::max(fm.height() + 10, m_paintedGlyph.height() + 10);
    return {std::max(75, w), std::max(25, h)};
}

void DialogButton::setFontColor(QColor color)
{
    setLook(m_fontColor, color);
}

bool DialogButton::answersDialogKey(int key) const
{
    // Only the two role flags count here, not isEnabled(), so a disabled cancel button still
    // claims Esc.
    return (key == Qt::Key_Return && m_default) || (key == Qt::Key_Escape && m_cancel);
}

void DialogButton::setDefault(bool isDefault)
{
    TypedInput::guardClicks(this, isDefault);
    m_default = isDefault;
}

void DialogButton::onClick()
{
    // The mouse's click was asked on its press; this asks the accelerator's.
    if (m_default && !TypedInput::takeTypedTexts(window()))
        return;
    // The base class's click handling may end with this button deleted, so members are read
    // afterwards only while self is set. A modal result set during that call still counts, as it
    // is read after it.
    QPointer<DialogButton> self(this);
    PaintedButton::onClick();
    if (!self || !m_modalResult)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(window()))
        dialog->done(*m_modalResult);
}

void DialogButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    const bool enabled = isEnabled();
    // Moves caption, accelerator line and glyph by one pixel while pressed; the clip and the focus
    // frame stay where they are.
    const int pr = enabled && isDowned() ? 1 : 0;
    const int g = m_paintedGlyph.isNull() ? 0 : m_paintedGlyph.width();
    const QString shown = caption::shownText(caption());
    const QFontMetrics fm(font());
    const int tw = fm.horizontalAdvance(shown);
    const int th = fm.height();
    QColor textColor = m_fontColor;

    if (enabled) {
        pixel::roundRect(p, 0, 0, W, H, 3, QColor(214, 211, 211), QColor(214, 211, 211));
        pixel::roundRect(p, 1, 1, W - 1, H - 1, 5, QColor(78, 74, 71));
        const QColor white(255, 255, 255);
        if (isDowned()) {
            gradientFill(p, white, QColor(220, 220, 220), 4, 4, W - 4, H / 2, 1, H / 2);
            gradientFill(p, white, QColor(220, 220, 220), 4, H / 2, W - 4, H - 4, 0, H / 2);
        } else if (isMouseInside()) {
            gradientFill(p, white, QColor(230, 230, 230), 4, 4, W - 4, H - 4, 0, H / 2);
        } else {
            gradientFill(p, white, QColor(215, 215, 215), 4, 4, W - 4, H - 4, 0, H / 2);
        }
        pixel::line(p, 3, 2, W - 3, 2, QColor(206, 231, 255));
        pixel::line(p, 3, H - 3, W - 3, H - 3, QColor(105, 130, 238));
        pixel::frameRect(p, 2, 3, W - 2, H - 3, QColor(188, 212, 246));
        pixel::line(p, 3, 4, 3, H - 4, white);
        pixel::line(p, W - 4, 4, W - 4, H - 4, white);
        pixel::line(p, 3, H - 1, W - 3, H - 1, white);
        pixel::line(p, W - 1, H - 4, W - 1, 2, white);
        // Has to come after the blue and white edge lines, since it paints over them.
        if (isMouseInside() && !isDowned()) {
            const QColor orange(248, 179, 48);
            pixel::line(p, 3, 2, W - 3, 2, orange);
            pixel::line(p, 3, H - 3, W - 3, H - 3, orange);
            pixel::line(p, 3, 2, 3, H - 3, orange);
            pixel::line(p, W - 4, 2, W - 4, H - 3, orange);
            pixel::frameRect(p, 2, 3, W - 2, H - 3, orange);
        }
    } else {
        pixel::roundRect(p, 0, 0, W, H, 3, QColor(214, 211, 211), QColor(241, 241, 237));
        const QColor face = palette().color(QPalette::Button);
        pixel::setPixel(p, 0, 0, face);
        pixel::setPixel(p, W - 1, 0, face);
        pixel::setPixel(p, W - 1, H - 1, face);
        pixel::setPixel(p, 0, H - 1, face);
        pixel::roundRect(p, 1, 1, W - 1, H - 1, 5, QColor(196, 195, 191));
        textColor = QColor(161, 161, 146);
    }

    const int textX = g + (W - tw - g) / 2 + pr;
    const int textY = (H - th) / 2 + pr;
    const int clipLeft = g ? g + 9 : 4;
    drawCaption(p, textX, textY, QRect(QPoint(clipLeft, 4), QPoint(W - 5, H - 5)), textColor);

    if (enabled && hasFocus())
        pixel::focusRect(p, 4, 4, W - 4, H - 4);

    drawAcceleratorLine(p, textX, textY, textColor);

    if (g) {
        const int t = (H - 8 - m_paintedGlyph.height()) / 2;
        // A QRect made from two points includes both, hence the - 1: a glyph 16 wide fills columns
        // 6 to 21.
        p.drawImage(QRect(QPoint(6 + pr, 4 + t + pr), QPoint(6 + g + pr - 1, H - 4 - t + pr - 1)), m_paintedGlyph);
    }
}
