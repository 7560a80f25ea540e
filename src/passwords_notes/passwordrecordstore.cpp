/*
 * Converts between a row of the password table and the record an editor shows, with the password
 * passing through the vault both ways. Loading shows a fixed prefix for an empty location and
 * reports how the password read. Saving turns that prefix back into an empty value and includes
 * the password column only when the vault returns something to store.
 */
#include "passwords_notes/passwordrecordstore.h"

#include "data/passwordvault.h"

#include <QRegularExpression>

namespace PasswordRecordStore {

namespace {
const QString PasswordsTable = QStringLiteral("Passwords");
}

QString typedLocation(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    const QLatin1String start(EmptyLocation);
    if (text.startsWith(start, Qt::CaseInsensitive)) {
        const QString rest = text.mid(start.size());
        if (scheme.match(rest).hasMatch())
            return rest;
    }
    return text;
}

QString storedLocation(const QString &shown)
{
    // The bare prefix needs its own test, because typedLocation() finds no scheme after it and
    // would hand it back to be stored.
    return shown == QLatin1String(EmptyLocation) ? QString(QLatin1String("")) : typedLocation(shown);
}

ReadResult<std::optional<LoadedPassword>> load(Database &db, const PasswordVault &vault, qint64 id)
{
    ReadResult<std::optional<Row>> read = db.readById(PasswordsTable, id);
    if (read.failed())
        return ReadResult<std::optional<LoadedPassword>>::failure(read.error());
    if (!read->has_value())
        return std::optional<LoadedPassword>();
    const Row &row = **read;
    LoadedPassword loaded;
    PasswordRecord &r = loaded.record;
    r.id = id;
    r.ownerId = ownerIdOf(row);
    r.title = row.text(QStringLiteral("Title"));
    r.location = row.text(QStringLiteral("Location"));
    if (r.location.isEmpty())
        r.location = QLatin1String(EmptyLocation);
    r.userName = row.text(QStringLiteral("UserNames"));
    r.accountId = row.text(QStringLiteral("AccountID"));
    const PasswordVault::Revealed revealed = vault.reveal(row.text(QStringLiteral("Passwords")));
    switch (revealed.status) {
    case PasswordVault::RevealStatus::Ok: r.password = revealed.text; break;
    case PasswordVault::RevealStatus::Locked:
        loaded.reading = PasswordReading::Locked;
        // The record starts with an empty password, not with none. Without the reset, save() would
        // pass that empty text to the vault and could replace the value that was not readable.
        r.password.reset();
        break;
    case PasswordVault::RevealStatus::Damaged:
        loaded.reading = PasswordReading::Damaged;
        r.password.reset();
        break;
    }
    r.description = row.blob(QStringLiteral("Description"));
    return std::optional<LoadedPassword>(std::move(loaded));
}

TreeRecordSaveResult save(Database &db, const PasswordVault &vault, const PasswordRecord &record, Moment now,
                          bool expandFolders)
{
    RowValues values;
    values.setText(QStringLiteral("Title"), record.title)
        .setText(QStringLiteral("Location"), storedLocation(record.location))
        .setText(QStringLiteral("UserNames"), record.userName)
        .setText(QStringLiteral("AccountID"), record.accountId);
    if (record.password) {
        // When the vault returns nothing and does not refuse the text either, the column is left
        // out and the other fields are still saved.
        if (const std::optional<QString> stored = vault.protect(*record.password))
            values.setText(QStringLiteral("Passwords"), *stored);
        else if (vault.refusesInClear(*record.password))
            return {TreeRecordSaveResult::Failed, 0, 0,
                    QStringLiteral("A password that looks encrypted cannot be kept unencrypted.")};
    }
    values.setBlob(QStringLiteral("Description"), record.description).setMoment(QStringLiteral("Modified"), now);
    return saveTreeRecord(db, PasswordsTable, record.id, record.ownerId, values, expandFolders);
}

} // namespace PasswordRecordStore
