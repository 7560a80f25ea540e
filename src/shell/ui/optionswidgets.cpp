/*
 * Draws and measures two small controls whose size follows their text and font. The drop-down list
 * computes a hint wide enough for its longest item, and the heading strip asks its layout again
 * when its text changes and then repaints itself.
 */
#include "shell/ui/optionswidgets.h"

#include "shell/ui/help.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

// --- FittingComboBox ----------------------------------------------------------------------

FittingComboBox::FittingComboBox(QWidget *parent) : QComboBox(parent)
{
    // Asks the layout again whenever the items or their texts change.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

// The width is the longest item's text, plus the icon and a gap of 4 if an item has one, plus what
// the style takes for itself. If the style leaves a 170 wide edit field out of the sample 200, 30
// is added for arrow and margins, and 2 to spare.
QSize FittingComboBox::sizeHint() const
{
    const QFontMetrics fm(font());
    int text = 0;
    bool icons = false;
    for (int i = 0; i < count(); ++i) {
        text = std::max(text, fm.horizontalAdvance(itemText(i)));
        icons = icons || !itemIcon(i).isNull();
    }
    if (icons)
        text += iconSize().width() + 4;
    // What the style keeps for the arrow and the margins, measured on a sample width.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.frame = hasFrame();
    option.rect = QRect(0, 0, 200, fm.height() + 6);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return {200 - field.width() + text + 2, fm.height() + 6};
}

// --- PageHeading ----------------------------------------------------------------------------

PageHeading::PageHeading(QWidget *parent)
    : QWidget(parent)
{
    resize(279, 20);
}

QSize PageHeading::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return {fm.horizontalAdvance(m_text) + 12, fm.height() + 2};
}

void PageHeading::setText(const QString &text)
{
    // Setting the same text again causes neither a new layout pass nor a repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PageHeading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);
    // The gradient fills the inside of the one-pixel border, column by column. In a strip 279 wide
    // the box is 277: column 0 gets grey 255 and column 276 gets 255 - 24 = 231.
    const int boxWidth = width() - 2;
    for (int x = 0; x < boxWidth; ++x) {
        const int g = gradientGrey(x, boxWidth);
        p.fillRect(1 + x, 1, 1, height() - 2, QColor(g, g, g));
    }
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(optionsHeadingBlue);
    p.drawText(QRect(6, 1, boxWidth - 10, height() - 2), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_text);
}

