/*
 * Draws a picture in a small bordered square and runs a callback as soon as the button is pressed,
 * by the left mouse button or by Space, Return or Enter. A second function paints the red cross
 * used as a close picture.
 */
#include "controls/headerbutton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

HeaderButton::HeaderButton(QPixmap picture, std::function<void()> pressed, QWidget *parent)
    : QWidget(parent), m_picture(std::move(picture)), m_pressed(std::move(pressed))
{
    setFixedSize(16, 16);
}

void HeaderButton::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void HeaderButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(55, 155, 205));
    p.setBrush(Qt::white);
    // The half-pixel offset centres the 1-pixel pen on pixels 0 and 15, so the border fills the 16
    // x 16 widget's edge without blurring.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.drawPixmap(1, 1, m_picture);
}

void HeaderButton::mousePressEvent(QMouseEvent *e)
{
    // The callback is called unchecked, so the owner must pass a non-empty one.
    if (e->button() == Qt::LeftButton)
        m_pressed();
    else
        QWidget::mousePressEvent(e);
}

void HeaderButton::mouseMoveEvent(QMouseEvent *) { window()->unsetCursor(); }

void HeaderButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        m_pressed();
    else
        QWidget::keyPressEvent(e);
}

QPixmap headerClosePicture()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
    return pixmap;
}
