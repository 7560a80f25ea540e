#include "controls/blueframe.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kFrameBlue(55, 155, 205);
} // namespace

BlueFrame::BlueFrame(QWidget *inner, QWidget *parent)
    : QWidget(parent)
    , m_inner(inner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(inner);
    setFocusProxy(inner);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void BlueFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(isEnabled() ? kFrameBlue : QColor(160, 190, 210));
    p.drawRect(0, 0, width() - 1, height() - 1);
}
