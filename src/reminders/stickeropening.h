#pragma once

#include "data/recordkind.h"
#include "shell/colorvalue.h"
#include "shell/options.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class Moment;
class Row;

// The sticker columns of a `Tasks`, `AddressBook` or `Notes` row, as read.
struct StickerColumns
{
    std::optional<qint64> color; // S_Color; none when empty
    bool hasWidth = false;       // S_Width is not empty: the bounds below are stored
    std::optional<qint64> left, top, width, height;
    QString onTop;               // S_OnTop
    std::optional<qint64> transparency; // S_Transparency

    static StickerColumns fromRow(const Row &row);
};

// The table that holds the records of a kind with stickers: `Tasks`, `AddressBook`, `Notes`;
// empty for a kind without stickers.
QString stickerTable(RecordKind kind);
// The IDs of a kind's records whose sticker is open (S_Visible "Y"), in ID order; read at every
// start, so it is answered from an index of the few open ones.
QString openStickersQuery(RecordKind kind);

// How a sticker opens from its record's columns.
namespace StickerOpening {

// The stored colour as a colour value: a system colour keeps its index (the palette gives the
// colour), any other value keeps its red, green and blue and drops the high bits.
ColorValue storedColor(qint64 stored);
// The colour: the stored one when there is one; else by the options: "Random" takes entry
// (first number of a generator seeded with the whole seconds of `now`) mod 10 of `NoteColors`;
// else the Options colour list: 0 to 9 an entry of `NoteColors`, 10 `CustomStickerColor`, anything
// else `NoteColors` entry 0.
ColorValue color(const StickerColumns &columns, const StickerOptions &options, Moment now);

struct Bounds
{
    QRect rect;
    bool onTop = true;
};
// The stored bounds when S_Width is set (an empty left or top counts as 0), on top only for
// S_OnTop "Y"; else the design bounds, on top.
Bounds bounds(const StickerColumns &columns);

// The alpha value to blend with: S_Transparency from 1 to 254; none (opaque) for 0, empty,
// negative values and 255 or more.
std::optional<int> alpha(const StickerColumns &columns);

// Where a stored rectangle opens on the present screens (their available areas, the primary's
// first): a size below the minimum takes the minimum and one larger than the screen the screen's;
// a rectangle on no screen moves onto the primary's area, its size kept. With no areas it stays.
QRect placed(const QRect &stored, const QList<QRect> &areas);

} // namespace StickerOpening

// The transparency levels of the sticker menu, by alpha value: "None" 255, then 20 % to 80 %.
inline constexpr int TransparencyLevels[] = {255, 204, 153, 102, 51};
