/*
 * Fills a combo box with named colours, each kept as its item's data, and lets the user pick any
 * other colour through entry 0. Entry 0 shows m_custom, and m_previous remembers the entry to
 * return to when the dialog is cancelled. While m_unset is true, color() answers with an invalid
 * colour although the list shows white. The dialog can be replaced for the whole process through
 * one shared function object.
 */
#include "richtext/ui/colorlistbox.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {
ColorChooser &chooserHook()
{
    static ColorChooser hook;
    return hook;
}

struct NamedColor
{
    const char *name;
    QColor color;
};

const QList<NamedColor> &listedColors()
{
    static const QList<NamedColor> colors = {
        {"Black", QColor(0, 0, 0)},         {"Maroon", QColor(128, 0, 0)},
        {"Green", QColor(0, 128, 0)},       {"Olive", QColor(128, 128, 0)},
        {"Navy", QColor(0, 0, 128)},        {"Purple", QColor(128, 0, 128)},
        {"Teal", QColor(0, 128, 128)},      {"Gray", QColor(128, 128, 128)},
        {"Silver", QColor(192, 192, 192)},  {"Red", QColor(255, 0, 0)},
        {"Lime", QColor(0, 255, 0)},        {"Yellow", QColor(255, 255, 0)},
        {"Blue", QColor(0, 0, 255)},        {"Fuchsia", QColor(255, 0, 255)},
        {"Aqua", QColor(0, 255, 255)},      {"White", QColor(255, 255, 255)},
        {"Money Green", QColor(192, 220, 192)}, {"Sky Blue", QColor(166, 202, 240)},
        {"Cream", QColor(255, 251, 240)},   {"Medium Gray", QColor(160, 160, 164)},
    };
    return colors;
}

QPixmap swatch(const QColor &color)
{
    QPixmap pixmap(22, 12);
    pixmap.fill(color);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // A one-pixel pen paints one pixel beyond the rectangle's width and height, so 22 x 12 is
    // drawn as 21 x 11 to keep the right and bottom edges inside.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}
} // namespace

QColor chooseColor(QWidget *parent, const QColor &initial)
{
    if (chooserHook())
        return chooserHook()(parent, initial);
    QColorDialog dialog(initial, parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedColor();
}

void setColorChooser(ColorChooser chooser)
{
    chooserHook() = std::move(chooser);
}

ColorListBox::ColorListBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(22, 12));
    addItem(swatch(m_custom), QStringLiteral("Custom..."), m_custom);
    for (const NamedColor &c : listedColors())
        addItem(swatch(c.color), QString::fromLatin1(c.name), c.color);
    setCurrentIndex(1);
    m_previous = 1;
    // activated() comes only from the user, so the setCurrentIndex() calls in this class do not
    // open the dialog. It also comes when the current entry is picked again, which lets the user
    // reopen Custom.
    connect(this, &QComboBox::activated, this, &ColorListBox::onActivated);
}

QColor ColorListBox::color() const
{
    return m_unset ? QColor() : currentData().value<QColor>();
}

void ColorListBox::setColor(const QColor &color)
{
    m_unset = !color.isValid();
    // Rebuilding the colour from rgb() drops its alpha and makes it a plain RGB colour, which the
    // comparison with the listed ones needs, as QColor also compares the colour model.
    const QColor shown = color.isValid() ? QColor(color.rgb()) : QColor(Qt::white);
    for (int i = 1; i < count(); ++i) {
        if (itemData(i).value<QColor>() == shown) {
            setCurrentIndex(i);
            m_previous = i;
            return;
        }
    }
    setCustom(shown);
    setCurrentIndex(0);
    m_previous = 0;
}

void ColorListBox::setCustom(const QColor &color)
{
    m_custom = color;
    setItemData(0, color);
    setItemIcon(0, swatch(color));
}

void ColorListBox::onActivated(int index)
{
    m_unset = false;
    if (index != 0) {
        m_previous = index;
        return;
    }
    const QColor picked = chooseColor(window(), m_custom);
    if (!picked.isValid()) {
        setCurrentIndex(m_previous);
        return;
    }
    setCustom(picked);
    // A later cancel now returns to the custom entry, which keeps the picked colour even if the
    // list has it too.
    m_previous = 0;
}
