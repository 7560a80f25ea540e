/*
 * Builds and reads the text form of links to records. Reading goes by fixed positions: the prefix
 * is checked first, then the kind digit, then the rest as an ID. An unknown kind fails the whole
 * link, while a bad ID still gives a target, only without an ID.
 */
#include "data/internallink.h"

namespace InternalLink {

namespace {

constexpr int KindPosition = 7;  // the eighth character
constexpr int IdPosition = 9;    // from the tenth on
constexpr int LongestId = 18;    // every ID below 10^18 fits a qint64

std::optional<RecordKind> kindOf(QChar digit)
{
    switch (digit.unicode()) {
    case '1': return RecordKind::Appointment;
    case '3': return RecordKind::Address;
    case '4': return RecordKind::Password;
    case '5': return RecordKind::Note;
    default: return std::nullopt;
    }
}

} // namespace

std::optional<qint64> parseId(QStringView text)
{
    // The length limit comes first, so the multiplication below cannot overflow.
    if (text.isEmpty() || text.size() > LongestId)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    // Zeros alone, such as "000", pass the digit check and end here.
    if (value <= 0)
        return std::nullopt;
    return value;
}

QString make(RecordKind kind, qint64 id)
{
    return QString(Prefix) + QString::number(int(kind)) + QLatin1Char('-') + QString::number(id);
}

bool isInternal(const QString &text) { return text.startsWith(Prefix, Qt::CaseSensitive); }

std::optional<Target> parse(const QString &text)
{
    if (!isInternal(text) || text.size() <= KindPosition)
        return std::nullopt;
    const std::optional<RecordKind> kind = kindOf(text.at(KindPosition));
    if (!kind)
        return std::nullopt;
    // "AmbrDB-5-42" gives kind digit 5 and "42"; "AmbrDB-5" gives an empty view, which parseId
    // refuses.
    const QStringView id = text.size() > IdPosition ? QStringView(text).mid(IdPosition) : QStringView();
    return Target{*kind, parseId(id)};
}

QString exportAddress(const QString &tag) { return isInternal(tag) ? QString() : tag; }

} // namespace InternalLink
