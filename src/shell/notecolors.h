#pragma once

#include "shell/colorvalue.h"

#include <array>

// `NoteColors`: the ten fixed sticker and note colours, as stored colour values (red lowest).
inline constexpr std::array<ColorValue, 10> NoteColors = {
    ColorValues::rgb(51, 204, 153), ColorValues::rgb(0, 204, 255),  ColorValues::rgb(255, 255, 0),
    ColorValues::rgb(255, 102, 153), ColorValues::rgb(204, 102, 204), ColorValues::rgb(51, 153, 102),
    ColorValues::rgb(102, 153, 255), ColorValues::rgb(255, 204, 0),  ColorValues::rgb(255, 51, 153),
    ColorValues::rgb(153, 102, 255),
};
