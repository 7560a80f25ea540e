#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window with a stored rectangle opens so that the user can see and reach all of it:
// inside the available area of the screen the rectangle overlaps most, shrunk to that area where
// it is larger. A rectangle on no screen (a monitor removed) is centred on the first area, the
// primary screen's. `frame` (title bar and borders around the rectangle) is kept inside the area
// as well. `areas` are the screens' available areas; with none the rectangle is returned as it is.
// Sizes of any magnitude are accepted (a damaged settings file may hold 99999999).
QRect fitToScreens(QPoint topLeft, QSize size, const QList<QRect> &areas, const QMargins &frame = {});
