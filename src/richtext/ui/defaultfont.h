#pragma once

#include "shell/options.h"

#include <QTextCharFormat>

class QTextDocument;

namespace RichText {

// Whether a top-level paragraph holds text; pictures, lines and tables do not count.
bool documentHasText(const QTextDocument *document);
// The character format that puts the `DefaultFont` (name, size, colour, style flags) on text.
QTextCharFormat defaultFontFormat(const FontSetting &font);

} // namespace RichText
