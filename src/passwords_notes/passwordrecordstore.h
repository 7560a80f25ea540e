#pragma once

#include "data/database.h"
#include "data/moment.h"
#include "passwords_notes/treerecordsave.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PasswordVault;

// A Passwords row as the password editor shows and stores it.
struct PasswordRecord
{
    qint64 id = 0;      // 0: not stored yet
    qint64 ownerId = 0; // 0: at the top level
    QString title;
    QString location; // as shown: "http://" stands for an empty stored value
    QString userName;
    QString accountId;
    // The clear password; none leaves the stored value alone (the vault is locked, or a damaged
    // value was not typed again).
    std::optional<QString> password = QString();
    QByteArray description; // the stored document; empty for none
};

// How a stored password reads.
enum class PasswordReading { Ok, Locked, Damaged };

struct LoadedPassword
{
    PasswordRecord record;
    PasswordReading reading = PasswordReading::Ok;
};

namespace PasswordRecordStore {

// The text a location field shows for a new record and for an empty stored location.
inline constexpr const char *EmptyLocation = "http://";

// The row `id`; none when it is gone. The password is revealed through the vault.
ReadResult<std::optional<LoadedPassword>> load(Database &db, const PasswordVault &vault, qint64 id);
// Appends (id 0) or rewrites the record with `now` as Modified; the password goes through the
// vault and is not written while the vault cannot protect it.
TreeRecordSaveResult save(Database &db, const PasswordVault &vault, const PasswordRecord &record, Moment now,
                          bool expandFolders);
// The location a text stands for: an address with a scheme of its own ("https://bank.example")
// typed after the "http://" the field starts with is that address alone; any other text as it is.
QString typedLocation(const QString &text);
// The Location to store: "" and exactly "http://" are empty, anything else is kept as typed
// (typedLocation()).
QString storedLocation(const QString &shown);

} // namespace PasswordRecordStore
