#pragma once

#include "data/database.h"
#include "data/moment.h"
#include "passwords_notes/treerecordsave.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A Notes row as the note editor shows and stores it; the sticker columns are not its business.
struct NoteRecord
{
    qint64 id = 0;      // 0: not stored yet
    qint64 ownerId = 0; // 0: at the top level
    QString title;
    QByteArray body; // the stored document; empty for none
};

namespace NoteRecordStore {

// The row `id`; none when it is gone.
ReadResult<std::optional<NoteRecord>> load(Database &db, qint64 id);
// Appends (id 0) or rewrites the note's title and body with `now` as Modified.
TreeRecordSaveResult save(Database &db, const NoteRecord &record, Moment now, bool expandFolders);

} // namespace NoteRecordStore
