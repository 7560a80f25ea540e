#pragma once

#include "data/recordkind.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Links to records of the database inside rich text: "AmbrDB-" + the kind's digit + a separator
// + the record's ID. The separator is never examined, so links made with any separator still
// work; the ID is taken strictly, so a damaged or crafted link names no record.
namespace InternalLink {

inline constexpr QLatin1String Prefix("AmbrDB-");

struct Target
{
    RecordKind kind;
    // None: the text after the separator is no positive whole number (no record has it).
    std::optional<qint64> id;
};

// "AmbrDB-<digit>-<id>".
// A record ID as stored in text: digits only, positive, at most 18 of them; none otherwise.
std::optional<qint64> parseId(QStringView text);
QString make(RecordKind kind, qint64 id);
// The text begins with the prefix exactly (letter case matters).
bool isInternal(const QString &text);
// The kind and ID of an internal link; none when the text is not internal or names no kind of
// record (a missing or unknown kind digit).
std::optional<Target> parse(const QString &text);
// What the RTF and HTML writers put as a link's address: nothing for an internal link, which
// means nothing outside this database.
QString exportAddress(const QString &tag);

} // namespace InternalLink
