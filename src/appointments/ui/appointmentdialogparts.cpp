/*
 * Paints the two dialog pictures and builds the framed controls that the option dialogs place by
 * coordinates. Each picture is drawn back to front on a transparent 32 x 32 pixmap, so later
 * shapes cover earlier ones. The control makers create a control without a parent, set it up and
 * pass it to framed(), which puts it in a BlueFrame on the dialog. label() is the exception: it
 * goes straight on the parent without a frame.
 */
#include "appointments/ui/appointmentdialogparts.h"

#include "controls/blueframe.h"
#include "controls/datefield.h"
#include "controls/numericedit.h"
#include "controls/timefield.h"
#include "data/moment.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeEdit>

namespace AppointmentDialogParts {

namespace {

constexpr int FieldHeight = 20;

template<typename T>
T *framed(T *inner, QWidget *parent, int x, int y, int width, int height = FieldHeight)
{
    // The position and size go to the frame, while the caller gets the inner control back. Moving
    // or hiding the returned control therefore does not move or hide its frame.
    auto *frame = new BlueFrame(inner, parent);
    frame->setGeometry(x, y, width, height);
    return inner;
}

} // namespace

QPixmap recurrencePicture()
{
    // A calendar sheet with a circular arrow over it.
    QPixmap pixmap(32, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(frameColor().darker(130), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 4.5, 24, 24), 2, 2);
    p.fillRect(QRectF(3, 5, 23, 6), QColor(220, 70, 60));
    p.setPen(QColor(150, 150, 150));
    // The dots stand at x = 7, 12, 17, 22 and y = 15, 19.5, 24, below the red band that ends at y
    // = 11.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawPoint(QPointF(7 + 5 * col, 15 + 4.5 * row));
    QPen arrow(QColor(3, 126, 226), 2.4);
    arrow.setCapStyle(Qt::RoundCap);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(15, 15, 14, 14);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc starts at the top (22, 15) and leaves the upper right quarter open; the arrow head's
    // base is centred on that same point.
    p.drawArc(ring, 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(3, 126, 226));
    QPainterPath head;
    head.moveTo(22, 11.5);
    head.lineTo(26.5, 15);
    head.lineTo(22, 18.5);
    head.closeSubpath();
    p.drawPath(head);
    return pixmap;
}

QPixmap alarmPicture()
{
    // An alarm clock.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(210, 60, 50);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QRectF(2, 2, 10, 10));
    p.drawEllipse(QRectF(20, 2, 10, 10));
    p.setPen(QPen(red.darker(130), 1.5));
    p.drawLine(QPointF(9, 27), QPointF(6, 30));
    p.drawLine(QPointF(23, 27), QPointF(26, 30));
    p.setBrush(Qt::white);
    p.setPen(QPen(red, 3));
    // Drawn after the bells and feet so that the white dial hides their inner ends. Its centre is
    // (16, 17), where both hands start.
    p.drawEllipse(QRectF(5, 6, 22, 22));
    QPen hand(QColor(40, 40, 40), 1.8);
    hand.setCapStyle(Qt::RoundCap);
    p.setPen(hand);
    p.drawLine(QPointF(16, 17), QPointF(16, 10.5));
    p.drawLine(QPointF(16, 17), QPointF(20.5, 19.5));
    return pixmap;
}

QLabel *label(QWidget *parent, int x, int y, int width)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, width, 18);
    return l;
}

NumericEdit *numeric(QWidget *parent, int x, int y, int minimum, int maximum, int width)
{
    auto *n = new NumericEdit;
    n->setRange(minimum, maximum);
    n->setPosition(minimum);
    n->writePosition();
    return framed(n, parent, x, y, width);
}

QComboBox *combo(QWidget *parent, int x, int y, int width)
{
    auto *c = new QComboBox;
    c->setFrame(false);
    c->setEditable(false);
    return framed(c, parent, x, y, width);
}

QLineEdit *lineEdit(QWidget *parent, int x, int y, int width)
{
    auto *e = new QLineEdit;
    e->setFrame(false);
    return framed(e, parent, x, y, width);
}

QListWidget *list(QWidget *parent, int x, int y, int width, int height)
{
    auto *l = new QListWidget;
    l->setFrameShape(QFrame::NoFrame);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return framed(l, parent, x, y, width, height);
}

DateField *dateField(QWidget *parent, int x, int y, int width, const CalendarSettings &calendar)
{
    auto *field = new DateField;
    field->setCalendarSettings(calendar);
    field->editor()->setFrame(false);
    field->editor()->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return framed(field, parent, x, y, width);
}

QTimeEdit *timeEdit(QWidget *parent, int x, int y, int width)
{
    auto *t = new TimeField;
    t->setDisplayFormat(naiveTimeFormat(QLocale(), QLocale::ShortFormat));
    t->setFrame(false);
    return framed(t, parent, x, y, width);
}

} // namespace AppointmentDialogParts
