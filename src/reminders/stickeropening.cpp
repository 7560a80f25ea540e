/*
 * Works out how a sticker looks and where it lies when it opens, from the columns of its row. The
 * row is read once into StickerColumns, and color, bounds and alpha each interpret their part,
 * falling back where nothing usable is stored. The stored rectangle may be too small or off every
 * screen; placed then fits it to the screen areas it is given.
 */
#include "reminders/stickeropening.h"

#include "data/dataset.h"
#include "data/moment.h"
#include "reminders/stickergeometry.h"
#include "shell/notecolors.h"

#include <algorithm>
#include <random>

StickerColumns StickerColumns::fromRow(const Row &row)
{
    StickerColumns c;
    c.color = row.optionalInteger(QStringLiteral("S_Color"));
    // Tracked apart from the number, because bounds uses it to tell a sticker with stored bounds
    // from one without; an empty text counts as none.
    c.hasWidth = !row.isNull(QStringLiteral("S_Width")) && !row.text(QStringLiteral("S_Width")).isEmpty();
    c.left = row.optionalInteger(QStringLiteral("S_Left"));
    c.top = row.optionalInteger(QStringLiteral("S_Top"));
    c.width = row.optionalInteger(QStringLiteral("S_Width"));
    c.height = row.optionalInteger(QStringLiteral("S_Height"));
    c.onTop = row.text(QStringLiteral("S_OnTop"));
    c.transparency = row.optionalInteger(QStringLiteral("S_Transparency"));
    return c;
}

QString stickerTable(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Appointment: return QStringLiteral("Tasks");
    case RecordKind::Address: return QStringLiteral("AddressBook");
    case RecordKind::Note: return QStringLiteral("Notes");
    case RecordKind::Password: break;
    }
    return {};
}

QString openStickersQuery(RecordKind kind)
{
    // Needs a kind for which stickerTable has a name. The name is put into the text because SQL
    // cannot bind a table name.
    return QStringLiteral("SELECT ID FROM %1 WHERE S_Visible = 'Y' ORDER BY ID").arg(stickerTable(kind));
}

namespace StickerOpening {

ColorValue storedColor(qint64 stored)
{
    // Keeps the low 32 bits, so a negative stored number becomes its unsigned pattern: -1 is
    // 0xFFFFFFFF.
    const auto value = ColorValue(quint64(stored) & 0xFFFFFFFFu);
    if (ColorValues::isSystem(value))
        return ColorValues::system(int(value & 0xFF));
    return value & 0x00FFFFFFu;
}

ColorValue color(const StickerColumns &columns, const StickerOptions &options, Moment now)
{
    // A stored colour wins over each option, and the random choice wins over the chosen index.
    if (columns.color)
        return storedColor(*columns.color);
    if (options.randomColor) {
        // Seeded with the whole second: stickers opened within one second share their colour.
        const qint64 ms = now.msecs();
        // Rounds down below zero too, where division alone rounds towards zero: -1500 ms gives -2,
        // not -1.
        const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
        std::minstd_rand generator{static_cast<std::minstd_rand::result_type>(quint64(seconds) & 0xFFFFFFFFu)};
        return NoteColors[generator() % NoteColors.size()];
    }
    if (options.colorIndex == OptionIndex::CustomStickerColorIndex)
        return options.customStickerColor;
    if (options.colorIndex >= 0 && options.colorIndex < int(NoteColors.size()))
        return NoteColors[size_t(options.colorIndex)];
    return NoteColors[0];
}

Bounds bounds(const StickerColumns &columns)
{
    // Without a stored width the other stored bounds and the on-top column are ignored, and the
    // sticker opens on top.
    if (!columns.hasWidth)
        return {StickerGeometry::designBounds(), true};
    const auto clampInt = [](std::optional<qint64> v) {
        // Limits the value before narrowing to int, and keeps QRect's edge sums far from overflow.
        // A missing value is 0; placed later raises a 0 width or height to the minimum.
        return int(std::clamp<qint64>(v.value_or(0), -1000000, 1000000));
    };
    return {QRect(clampInt(columns.left), clampInt(columns.top), clampInt(columns.width), clampInt(columns.height)),
            columns.onTop == QLatin1String("Y")};
}

std::optional<int> alpha(const StickerColumns &columns)
{
    // Only 1 to 254 count; 0, 255 and a missing value give none.
    if (columns.transparency && *columns.transparency > 0 && *columns.transparency < 255)
        return int(*columns.transparency);
    return std::nullopt;
}

QRect placed(const QRect &stored, const QList<QRect> &areas)
{
    QRect r = stored;
    r.setWidth(std::max(r.width(), StickerGeometry::MinimumWidth));
    r.setHeight(std::max(r.height(), StickerGeometry::MinimumHeight));
    if (areas.isEmpty())
        return r;
    // Touching one area is enough to keep the stored position, even when part of the sticker lies
    // outside.
    const auto onScreen = std::find_if(areas.begin(), areas.end(), [&r](const QRect &a) { return a.intersects(r); });
    const QRect area = onScreen != areas.end() ? *onScreen : areas.first();
    // Shrinks to the area but not below the minimum, and does so before the move, whose limits
    // depend on the final size.
    r.setWidth(std::min(r.width(), std::max(area.width(), StickerGeometry::MinimumWidth)));
    r.setHeight(std::min(r.height(), std::max(area.height(), StickerGeometry::MinimumHeight)));
    // For an area from 0, 1920 wide, a sticker 261 wide at left 2500 moves to 1659. The inner max
    // keeps the upper limit from falling below the lower one, which std::clamp does not allow.
    if (onScreen == areas.end()) {
        // On no present screen (a monitor gone): onto the primary's area, as near as it fits.
        r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
        r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
    }
    return r;
}

} // namespace StickerOpening
