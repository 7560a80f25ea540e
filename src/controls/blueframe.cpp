/*
 * Wraps a control in a widget that paints a one-pixel border around it, and refills combo boxes
 * without disturbing their selection. framedField() builds the wrapper and derives its size limits
 * from the inner control's hint.
 */
#include "controls/blueframe.h"

#include <QComboBox>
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
    // The margin keeps the inner control off the outermost pixel, where paintEvent() draws the
    // border.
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
    // A one-pixel outline reaches one pixel beyond the given width and height; without the -1 the
    // right and bottom edges would be clipped.
    p.drawRect(0, 0, width() - 1, height() - 1);
}

QWidget *framedField(QWidget *inner, bool oneLine)
{
    auto *frame = new BlueFrame(inner);
    const QSize hint = inner->sizeHint();
    // The 2 is one border pixel on either side: a hint 15 high is raised to 18 and gives 20.
    frame->setMinimumSize(std::max(hint.width(), 20) + 2, std::max(hint.height(), 18) + 2);
    if (oneLine) {
        frame->setMaximumHeight(std::max(hint.height(), 18) + 2);
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    return frame;
}

void refillChoices(QComboBox *box, const QStringList &items)
{
    const int index = box->currentIndex();
    const QSignalBlocker block(box);
    for (int i = 0; i < items.size(); ++i) {
        if (i < box->count())
            box->setItemText(i, items[i]);
        else
            box->addItem(items[i]);
    }
    // Adding to an empty box selects its first item, so an index of -1 has to be restored too.
    box->setCurrentIndex(index);
}
