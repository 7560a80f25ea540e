#pragma once

#include <QImage>

// The phone dialer's own pictures, drawn in code: the 16 x 16 glyphs of its command buttons
// (grey while disabled), the Clear key and the 32 x 32 modem of the Modem Settings dialog.
namespace DialerGlyphs {
enum class Glyph { Dial, HangUp, ModemSettings, SelectFields };
QImage glyph(Glyph glyph, bool enabled = true);
QImage clearKey();
QImage modem();
} // namespace DialerGlyphs
