#pragma once

// The pictures of the appointment windows, drawn in code.

#include <QImage>
#include <QPixmap>

namespace AppointmentPictures {

QImage okGlyph();     // a green tick
QImage cancelGlyph(); // a red cross
// The priority marks: 0 High (red arrow up), 1 Normal (green dot), 2 Low (blue arrow down).
QPixmap priorityPicture(int index);

} // namespace AppointmentPictures
