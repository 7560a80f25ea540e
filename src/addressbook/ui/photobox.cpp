/*
 * Shows a contact's photo and keeps its stored bytes beside the decoded image. Whether the box is
 * empty is judged by the bytes, what is painted by the image, so bytes that do not decode are kept
 * while the placeholder is drawn.
 */
#include "addressbook/ui/photobox.h"

#include "addressbook/contactphoto.h"
#include "controls/core/plaintooltip.h"

#include <QCursor>
#include <QPainter>
#include <QToolButton>

PhotoBox::PhotoBox(QWidget *parent) : QWidget(parent), m_placeholder(QStringLiteral("[Photo]"))
{
    // One pixel of frame on each side: 79 x 93 becomes 81 x 95.
    setFixedSize(ContactPhoto::Size + QSize(2, 2));
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Photo"));
    m_delete = new QToolButton(this);
    m_delete->setText(QString(QChar(0x2715)));
    m_delete->setGeometry(1, 1, 20, 20);
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setToolTip(QStringLiteral("Delete"));
    m_delete->setAccessibleName(QStringLiteral("Delete"));
    m_delete->hide();
    connect(m_delete, &QToolButton::clicked, this, [this] {
        // Cleared first, so a receiver of the signal already finds the box empty.
        clear();
        emit deleteClicked();
    });
}

void PhotoBox::setStoredBytes(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_shown = QImage();
    if (!bytes.isEmpty())
        m_shown = ContactPhoto::decodeStored(bytes);
    update();
}

void PhotoBox::setPhoto(const QImage &photo)
{
    m_shown = photo;
    m_bytes = ContactPhoto::toBytes(photo);
    update();
}

void PhotoBox::clear()
{
    m_bytes.clear();
    m_shown = QImage();
    m_delete->hide();
    update();
}

void PhotoBox::setPlaceholder(const QString &text)
{
    m_placeholder = text;
    update();
}

void PhotoBox::setDeleteHint(const QString &hint)
{
    m_delete->setToolTip(plainToolTip(hint));
    m_delete->setAccessibleName(hint);
}

void PhotoBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(55, 155, 205));
    // A one-pixel outline reaches one past the rectangle's width and height, hence the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, Qt::white);
    if (!m_shown.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(inner, m_shown);
    } else {
        p.setPen(Qt::black);
        p.drawText(inner, Qt::AlignCenter, m_placeholder);
    }
}

void PhotoBox::enterEvent(QEnterEvent *event)
{
    m_delete->setVisible(!isEmpty());
    QWidget::enterEvent(event);
}

void PhotoBox::mouseMoveEvent(QMouseEvent *event)
{
    // Covers a photo set while the pointer already rests inside, when no enter event follows;
    // mouse tracking delivers the move without a pressed button.
    m_delete->setVisible(!isEmpty());
    QWidget::mouseMoveEvent(event);
}

void PhotoBox::leaveEvent(QEvent *event)
{
    // A leave event with the pointer still within the box keeps the button.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        m_delete->hide();
    QWidget::leaveEvent(event);
}
