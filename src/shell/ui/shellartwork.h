#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>

class QPainter;

// The pictures of the shell's small windows, drawn in code.
namespace ShellArtwork {

// The product artwork of the splash and About windows: a banner strip with the logo, a large
// picture with the product name over it and a strip at the bottom, filling `area`.
void paintProduct(QPainter &painter, const QRect &area);
// The logo alone (a stylised umbrella), `size` pixels square.
QPixmap logo(int size);
// The light bulb of the tip window.
QPixmap tipIcon(int size);
// The arrows of the tip window: pointing right for the next tip, left for the previous one.
QPixmap arrow(bool next, int size);
// The icon of the version-2 offer (a box of data with an arrow into it).
QPixmap importIcon(int size);
// The icon of the newsletter (an envelope).
QPixmap envelopeIcon(int size);

// The font of the texts beside the product artwork and of the tip window.
QFont arial(int pointSize, bool bold);

} // namespace ShellArtwork
