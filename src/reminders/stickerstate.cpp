/*
 * Turns what a sticker shows into column values and writes them to its record by ID. Both writers
 * ask stickerTable for the table first, so a kind without stickers ends as NoSuchRow before the
 * database is touched.
 */
#include "reminders/stickerstate.h"

#include "data/database.h"
#include "reminders/stickeropening.h"

qint64 storedColorValue(ColorValue color)
{
    // The signed 32-bit cast makes a value with its top bit set negative: 0x80000005 is stored as
    // -2147483643. Other colours lose their high byte and stay between 0 and 0xFFFFFF.
    return ColorValues::isSystem(color) ? qint64(qint32(color)) : qint64(color & 0x00FFFFFFu);
}

RowValues StickerState::toRowValues() const
{
    RowValues v;
    if (closing)
        v.setText(QStringLiteral("S_Visible"), QStringLiteral("N"));
    v.setInt(QStringLiteral("S_Color"), storedColorValue(color));
    if (positionKnown)
        v.setInt(QStringLiteral("S_Left"), bounds.left()).setInt(QStringLiteral("S_Top"), bounds.top());
    v.setInt(QStringLiteral("S_Width"), bounds.width()).setInt(QStringLiteral("S_Height"), bounds.height());
    v.setText(QStringLiteral("S_OnTop"), onTop ? QStringLiteral("Y") : QStringLiteral("N"));
    // An alpha of 0 is still written, as only a missing value leaves the column alone.
    if (transparency)
        v.setInt(QStringLiteral("S_Transparency"), *transparency);
    return v;
}

WriteResult StickerState::save(Database &db, RecordKind kind, qint64 id) const
{
    const QString table = stickerTable(kind);
    if (table.isEmpty())
        return WriteResult::NoSuchRow;
    return db.updateById(table, id, toRowValues());
}

WriteResult markStickerVisible(Database &db, RecordKind kind, qint64 id)
{
    const QString table = stickerTable(kind);
    if (table.isEmpty())
        return WriteResult::NoSuchRow;
    return db.updateById(table, id, RowValues().setText(QStringLiteral("S_Visible"), QStringLiteral("Y")));
}
