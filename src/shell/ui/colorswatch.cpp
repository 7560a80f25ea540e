/*
 * Draws a small framed square in a note colour, or leaves the icon transparent for an unknown
 * index.
 */
#include "shell/ui/colorswatch.h"

#include "shell/notecolors.h"

#include <QPainter>
#include <QPixmap>

QIcon noteColorSwatch(int index)
{
    QPixmap pixmap(15, 15);
    pixmap.fill(Qt::transparent);
    if (index >= 0 && index < int(NoteColors.size())) {
        QPainter p(&pixmap);
        p.fillRect(1, 1, 13, 13, toQColor(NoteColors[size_t(index)]));
        p.setPen(QColor(128, 128, 128));
        // A 14-wide outline spans pixels 0 to 14.
        p.drawRect(0, 0, 14, 14);
    }
    return QIcon(pixmap);
}
