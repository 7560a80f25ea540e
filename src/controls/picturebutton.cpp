/*
 * Builds a button out of one or two pixmaps on top of QAbstractButton, whose down, focus and
 * enabled state decides how the picture is painted. The normal picture also fixes the widget's
 * size, so replacing the pictures has to renew both the layout and the paint. Key handling adds
 * Return and Enter to the keys the base class answers.
 */
#include "controls/picturebutton.h"

#include "controls/pixelpainting.h"

#include <QKeyEvent>
#include <QPainter>

PictureButton::PictureButton(const QPixmap &picture, QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPictures(picture);
}

void PictureButton::setPictures(const QPixmap &normal, const QPixmap &pressed)
{
    m_normal = normal;
    m_pressed = pressed;
    // The size policy is fixed, so a picture of another size needs the layout to ask for
    // sizeHint() again.
    updateGeometry();
    update();
}

QSize PictureButton::sizeHint() const
{
    return m_normal.deviceIndependentSize().toSize();
}

bool PictureButton::event(QEvent *e)
{
    // The tool tip is the picture's only words; assistive tools read it as the name.
    if (e->type() == QEvent::ToolTipChange && accessibleName() != toolTip())
        setAccessibleName(toolTip());
    return QAbstractButton::event(e);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool down = isDown();
    const QPixmap &picture = down && !m_pressed.isNull() ? m_pressed : m_normal;
    // Logical size, not pixels: a 64-pixel picture with device pixel ratio 2 counts as 32, the
    // unit width() uses.
    const QSize size = picture.deviceIndependentSize().toSize();
    QPoint origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    if (down && m_pressed.isNull())
        origin += QPoint(1, 1);
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawPixmap(origin, picture);
    p.setOpacity(1.0);
    if (hasFocus())
        pixel::focusRect(p, 0, 0, width(), height());
}

void PictureButton::keyPressEvent(QKeyEvent *e)
{
    // A held key repeats; without the auto-repeat test one long press would click many times.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier
        && !e->isAutoRepeat()) {
        e->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
