#pragma once

#include <QColor>
#include <QtGlobal>

class QPalette;

// A colour as the settings store it: red, green and blue in the three low bytes (red lowest) with a
// high byte of 0, or 0x80000000 plus the index of a system colour. Kept in this form so that a
// stored system colour follows the desktop's palette instead of freezing it.
using ColorValue = quint32;

namespace ColorValues {
constexpr ColorValue SystemFlag = 0x80000000u;
constexpr ColorValue Black = 0x00000000u;
// System colour indexes, as stored.
constexpr int WindowIndex = 5;
constexpr int WindowTextIndex = 8;
constexpr int HighlightIndex = 13;
constexpr int HighlightTextIndex = 14;
constexpr int ButtonFaceIndex = 15;
constexpr int ButtonShadowIndex = 16;
constexpr int GrayTextIndex = 17;
constexpr int ButtonTextIndex = 18;
constexpr int ButtonHighlightIndex = 20;
constexpr ColorValue WindowText = SystemFlag | WindowTextIndex;

constexpr ColorValue system(int index) { return SystemFlag | ColorValue(index & 0xFF); }
constexpr bool isSystem(ColorValue value) { return (value & SystemFlag) != 0; }
constexpr ColorValue rgb(int red, int green, int blue)
{
    return ColorValue(red & 0xFF) | (ColorValue(green & 0xFF) << 8) | (ColorValue(blue & 0xFF) << 16);
}
} // namespace ColorValues

// The colour to paint with; a system colour is looked up in `palette`.
QColor toQColor(ColorValue value, const QPalette &palette);
// The colour of the application's palette.
QColor toQColor(ColorValue value);
// A plain colour value (never a system colour).
ColorValue fromQColor(const QColor &color);
