#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Microsoft cabinet files (MSZIP), as the backup writes and Restore reads them. Failures return
// false or nullopt with the library's reason in `error`; nothing throws.
namespace CabinetArchive {

// Writes a cabinet holding the bytes of `sourceFile` as its one member `memberName`, through
// AtomicFile: a failure (a full disk above all) keeps whatever file was there before, and `error`
// says why in the user's words. Missing folders are created; the file is readable by its owner
// only.
bool write(const QString &cabinetPath, const QString &sourceFile, const QString &memberName, QString *error);

// The member names in the cabinet's order; nullopt when the file is not a readable cabinet.
std::optional<QStringList> members(const QString &cabinetPath, QString *error);

// The size the cabinet declares for the member named exactly `memberName`, unpacked; nullopt
// when the file is not a readable cabinet or holds no such member.
std::optional<qint64> memberSize(const QString &cabinetPath, const QString &memberName, QString *error);

// Writes the member named exactly `memberName` (case-sensitive) to `destinationFile`, replacing a
// file of that name; the cabinet's other members are skipped. False when the member is missing
// or cannot be unpacked; no partial destination is left then.
bool extract(const QString &cabinetPath, const QString &memberName, const QString &destinationFile, QString *error);

} // namespace CabinetArchive
