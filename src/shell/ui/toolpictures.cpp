/*
 * Builds 20 x 20 toolbar pictures from the menu pictures and hands them out by index. picture()
 * looks the index up in a table of menu picture and look, lets fromMenuPicture() draw the result,
 * and keeps it in a cache shared by later calls. An index without an entry takes the same path
 * with a transparent picture. The table and the cache are function statics without a lock, so
 * calls belong on the GUI thread, where QPixmap is used anyway.
 */
#include "shell/ui/toolpictures.h"

#include "shell/ui/menupictures.h"

#include <QHash>
#include <QPainter>

namespace ToolPicture {

QPixmap fromMenuPicture(int menuPicture, Look look)
{
    const QPixmap base = ::menuPicture(menuPicture).pixmap(QSize(20, 20));
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (look) {
    case Look::Normal:
        p.drawPixmap(0, 0, base);
        break;
    case Look::Pressed:
        // The menu's selection colours, the picture one pixel down and right.
        p.fillRect(QRect(0, 0, 20, 20), QColor(182, 206, 251));
        p.setPen(QColor(55, 155, 205));
        // A one-pixel pen paints a 19 x 19 rectangle over columns and rows 0 to 19, so the frame
        // lies exactly on the picture's edge; 20 x 20 would lose its right and bottom sides.
        p.drawRect(QRect(0, 0, 19, 19));
        p.drawPixmap(1, 1, base);
        break;
    case Look::Disabled: {
        // ARGB32 is not premultiplied and has four bytes a pixel: grey and alpha can be set
        // independently, and the cast to QRgb fits the scan line.
        QImage image = base.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Halves the contrast and shifts it to the light end: black 0 becomes 128, white
                // 255 becomes 255. Alpha is halved too, so an opaque 255 becomes 127 and a
                // transparent pixel stays transparent.
                const int grey = 128 + qGray(line[x]) / 2;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
            }
        }
        p.drawImage(0, 0, image);
        break;
    }
    }
    return pixmap;
}

QPixmap picture(int index)
{
    struct Entry
    {
        int menuPicture;
        Look look;
    };
    static const QHash<int, Entry> entries{
        {New, {MenuPicture::New, Look::Normal}},
        {NewPressed, {MenuPicture::New, Look::Pressed}},
        {Edit, {MenuPicture::Edit, Look::Normal}},
        {EditPressed, {MenuPicture::Edit, Look::Pressed}},
        {Delete, {MenuPicture::Delete, Look::Normal}},
        {DeletePressed, {MenuPicture::Delete, Look::Pressed}},
        {Print, {MenuPicture::Print, Look::Normal}},
        {PrintPressed, {MenuPicture::Print, Look::Pressed}},
        {Find, {MenuPicture::Find, Look::Normal}},
        {FindPressed, {MenuPicture::Find, Look::Pressed}},
        {Completed, {MenuPicture::Completed, Look::Normal}},
        {CompletedPressed, {MenuPicture::Completed, Look::Pressed}},
        {CompletedDisabled, {MenuPicture::Completed, Look::Disabled}},
        {Sticker, {MenuPicture::Sticker, Look::Normal}},
        {StickerPressed, {MenuPicture::Sticker, Look::Pressed}},
        {StickerDisabled, {MenuPicture::Sticker, Look::Disabled}},
        {DialerPressed, {MenuPicture::Dialer, Look::Pressed}},
        {Dialer, {MenuPicture::Dialer, Look::Normal}},
        {TimeGrid, {MenuPicture::TimeGrid, Look::Normal}},
        {TimeGridPressed, {MenuPicture::TimeGrid, Look::Pressed}},
    };
    static QHash<int, QPixmap> cache;
    if (const auto found = cache.constFind(index); found != cache.constEnd())
        return *found;
    QPixmap result;
    if (const auto entry = entries.constFind(index); entry != entries.constEnd())
        result = fromMenuPicture(entry->menuPicture, entry->look);
    else {
        result = QPixmap(20, 20);
        result.fill(Qt::transparent);
    }
    cache.insert(index, result);
    return result;
}

} // namespace ToolPicture
