#pragma once

#include <QImage>

// The glyphs of the record editors' OK, Cancel and Apply buttons (16 x 16, transparent).
namespace DialogGlyphs {
QImage ok();
QImage cancel();
// Apply is grey while there is nothing to store.
QImage apply(bool enabled);
} // namespace DialogGlyphs
