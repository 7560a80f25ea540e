#pragma once

#include "data/dataset.h"
#include "data/recordkind.h"
#include "shell/colorvalue.h"

#include <QRect>

#include <optional>

class Database;

// What a sticker writes back into its record's sticker columns.
struct StickerState
{
    bool closing = false;  // S_Visible "N"; else S_Visible is left as it is
    ColorValue color = 0;  // S_Color
    QRect bounds;          // S_Left, S_Top, S_Width, S_Height in screen pixels
    bool positionKnown = true; // false where the window system gives no positions: S_Left and S_Top stay
    bool onTop = true;     // S_OnTop "Y" or "N"
    // S_Transparency: the alpha value while blending, 0 while opaque; none where translucency
    // does not work (the column is left as it is).
    std::optional<int> transparency;

    RowValues toRowValues() const;
    // Writes the columns of the record by ID. NoSuchRow (nothing written) when it is gone.
    WriteResult save(Database &db, RecordKind kind, qint64 id) const;
};

// S_Visible "Y": the sticker of the record is open (a user opened it).
WriteResult markStickerVisible(Database &db, RecordKind kind, qint64 id);
// The stored colour value as S_Color holds it: system colours below zero, as they always were.
qint64 storedColorValue(ColorValue color);
