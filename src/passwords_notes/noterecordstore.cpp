/*
 * Maps a note between its table row and a NoteRecord. load() keeps a failed read apart from a row
 * that is gone, and save() leaves appending, updating and opening folders to saveTreeRecord().
 */
#include "passwords_notes/noterecordstore.h"

namespace NoteRecordStore {

namespace {
const QString NotesTable = QStringLiteral("Notes");
}

ReadResult<std::optional<NoteRecord>> load(Database &db, qint64 id)
{
    ReadResult<std::optional<Row>> read = db.readById(NotesTable, id);
    if (read.failed())
        return ReadResult<std::optional<NoteRecord>>::failure(read.error());
    if (!read->has_value())
        return std::optional<NoteRecord>();
    const Row &row = **read;
    NoteRecord note;
    note.id = id;
    note.ownerId = ownerIdOf(row);
    note.title = row.text(QStringLiteral("Title"));
    note.body = row.blob(QStringLiteral("Notes"));
    return std::optional<NoteRecord>(std::move(note));
}

TreeRecordSaveResult save(Database &db, const NoteRecord &record, Moment now, bool expandFolders)
{
    // OwnerID is left out on purpose of the update: saveTreeRecord() adds it only when it appends,
    // so rewriting a note does not move it.
    RowValues values;
    values.setText(QStringLiteral("Title"), record.title)
        .setBlob(QStringLiteral("Notes"), record.body)
        .setMoment(QStringLiteral("Modified"), now);
    return saveTreeRecord(db, NotesTable, record.id, record.ownerId, values, expandFolders);
}

} // namespace NoteRecordStore
