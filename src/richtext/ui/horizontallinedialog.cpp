/*
 * Builds a small form whose answers are read through color() and lineWidth() once it is accepted.
 * The width list paints itself: the delegate for the open list and paintEvent for the closed box
 * both go through LineWidthBox::paintItem, so a width looks alike in both. The constructor creates
 * the labels, lists and buttons first and calls translateTexts afterwards, because that method
 * writes to the labels and buttons.
 */
#include "richtext/ui/horizontallinedialog.h"

#include "controls/blueframe.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "richtext/ui/colorlistbox.h"
#include "richtext/ui/dialogparts.h"
#include "richtext/ui/editorpictures.h"
#include "shell/texts.h"

#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int ItemHeight = 15;

class WidthDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        LineWidthBox::paintItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected,
                                option.palette.color(QPalette::Highlight));
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The row height follows the screen: 96 dpi gives 15, and 144 dpi gives 15 * 144 / 96 = 22
        // after integer division. Without a widget in the option 96 dpi is assumed.
        return {option.rect.width(), ItemHeight * qMax(1, option.widget ? option.widget->logicalDpiY() : 96) / 96};
    }
};
} // namespace

LineWidthBox::LineWidthBox(QWidget *parent) : QComboBox(parent)
{
    for (int i = 1; i <= 5; ++i)
        addItem(QString::number(i));
    setItemDelegate(new WidthDelegate(this));
    setCurrentIndex(0);
}

void LineWidthBox::paintItem(QPainter &painter, const QRect &rect, int index, bool selected, const QColor &highlight)
{
    // Rectangle edges as the inclusive pixels the bars are measured from.
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    painter.save();
    painter.fillRect(rect, selected ? highlight : QColor(Qt::white));
    // r and b lie one past the last pixel, while this QRect counts both corners as inside. Ending
    // at r - 4 therefore leaves three highlighted pixels on the right, matching the three that l +
    // 3 leaves on the left.
    painter.fillRect(QRect(QPoint(l + 3, t + 3), QPoint(r - 4, b - 4)), Qt::white);
    // Centres a bar of index + 1 pixels. In a row with t = 0 and b = 15, index 0 fills row 7
    // alone, and index 4 starts at 7 - 2 = 5 and fills rows 5 to 9.
    const int y = t + (b - t) / 2 - index / 2;
    painter.fillRect(QRect(l + 4, y, (r - 4) - (l + 4), index + 1), Qt::black);
    painter.restore();
}

void LineWidthBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QRect face = rect();
    // The bar is laid out in the part left of the arrow, so the arrow never covers its right end.
    face.setRight(arrow.left() - 1);
    option.subControls = QStyle::SC_ComboBoxArrow;
    option.frame = false;
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &p, this);
    paintItem(p, face, currentIndex(), hasFocus(), palette().color(QPalette::Highlight));
}

HorizontalLineDialog::HorizontalLineDialog(const HelpService *help, QWidget *parent)
    : EditorDialog(help, false, parent)
{
    auto *layout = new DesignLayout(QSize(268, 132), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(dialogPicture(EditorMenuPictures::HorizontalLine, this), QRect(8, 8, 32, 32), {});
    m_heading = plainLabel(new QLabel(this));
    layout->addWidget(m_heading, QRect(55, 10, 200, 16));
    m_colorLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_colorLabel, QRect(55, 36, 60, 16));
    m_color = new ColorListBox(this);
    m_color->setFrame(false);
    m_color->setColor(QColor(128, 128, 128));
    layout->addWidget(new BlueFrame(m_color, this), QRect(118, 34, 143, 20), Qt::Horizontal);
    m_widthLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_widthLabel, QRect(55, 62, 60, 16));
    m_width = new LineWidthBox(this);
    m_width->setFrame(false);
    layout->addWidget(new BlueFrame(m_width, this), QRect(118, 60, 143, 20), Qt::Horizontal);
    layout->addWidget(blueRule(this), QRect(55, 92, 206, 1), Qt::Horizontal, DesignLayout::Across::Stretch);
    // Has to stay ahead of the okButton() and cancelButton() calls that place the buttons.
    makeButtons();
    layout->addWidget(okButton(), QRect(80, 100, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    layout->addWidget(cancelButton(), QRect(176, 100, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    setWindowTitle(QStringLiteral("Horizontal Line"));
    translateTexts();
    // Settles the fixed size now, so that a caller can centre the window before showing it.
    layout->activate();
}

QColor HorizontalLineDialog::color() const { return m_color->color(); }
// Relies on the items running from 1 without gaps: index 0 is width 1, index 4 is width 5.
// paintItem makes the same assumption for the bar's thickness.
int HorizontalLineDialog::lineWidth() const { return m_width->currentIndex() + 1; }

void HorizontalLineDialog::translateTexts()
{
    const QString caption = uiText("Horizontal Line window", "");
    if (!caption.isEmpty())
        setWindowTitle(caption);
    m_heading->setText(uiText("Horizontal Line properties", "Horizontal Line properties:"));
    m_colorLabel->setText(uiText("Color", "Color:"));
    m_widthLabel->setText(uiText("Width", "Width:"));
    okButton()->setCaption(uiText("OK Button", "OK"));
    cancelButton()->setCaption(uiText("Cancel", "Cancel"));
}
