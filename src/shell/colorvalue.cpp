/*
 * Converts stored colour values to QColor and back. A system colour is resolved on each call, its
 * low byte picking a palette role, while a plain value is split into its bytes. fromQColor returns
 * plain values only, so storing a converted system colour loses its link to the palette.
 */
#include "shell/colorvalue.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QPalette::ColorRole roleOfSystemColor(int index)
{
    switch (index) {
    case ColorValues::WindowIndex: return QPalette::Base;
    case ColorValues::WindowTextIndex: return QPalette::Text;
    case ColorValues::HighlightIndex: return QPalette::Highlight;
    case ColorValues::HighlightTextIndex: return QPalette::HighlightedText;
    case ColorValues::ButtonFaceIndex: return QPalette::Button;
    case ColorValues::ButtonShadowIndex: return QPalette::Dark;
    case ColorValues::ButtonTextIndex: return QPalette::ButtonText;
    case ColorValues::ButtonHighlightIndex: return QPalette::Light;
    case 4: return QPalette::Window;      // menu
    case 7: return QPalette::WindowText;  // menu text
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::WindowText;
    }
}

} // namespace

QColor toQColor(ColorValue value, const QPalette &palette)
{
    if (ColorValues::isSystem(value)) {
        const int index = int(value & 0xFF);
        // Grey text shares the Text role with normal text and differs only in the Disabled group,
        // so it is caught before the role table.
        if (index == ColorValues::GrayTextIndex)
            return palette.color(QPalette::Disabled, QPalette::Text);
        return palette.color(QPalette::Active, roleOfSystemColor(index));
    }
    // 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor toQColor(ColorValue value)
{
    if (!ColorValues::isSystem(value))
        return toQColor(value, QPalette());
    return toQColor(value, QGuiApplication::palette());
}

ColorValue fromQColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return ColorValues::rgb(c.red(), c.green(), c.blue());
}
