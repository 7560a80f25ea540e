/*
 * Decides which stored values count as whole numbers or as moments, and gives an empty optional
 * for the rest. Reals and text that is not a plain integer share one check on the double, and
 * moments share one range check with callers that already hold a double.
 */
#include "data/dataset.h"

#include <cmath>

namespace {

std::optional<qint64> wholeOfDouble(double d)
{
    // 2^63 is exact in a double; every double below it and at or above -2^63 converts.
    constexpr double Limit = 9223372036854775808.0;
    // The range test has to come before the cast below, because converting a double outside the
    // qint64 range is undefined behaviour.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -Limit || d >= Limit)
        return std::nullopt;
    return qint64(d);
}

} // namespace

namespace StoredNumber {

std::optional<qint64> whole(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const quint64 u = value.toULongLong();
        return u <= quint64(std::numeric_limits<qint64>::max()) ? std::optional<qint64>(qint64(u)) : std::nullopt;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return wholeOfDouble(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        // Integer parsing goes first to keep every digit: "9007199254740993" would become
        // 9007199254740992 as a double. Text such as "12.0" fails here and goes on to the double.
        if (ok)
            return n;
        const double d = text.toDouble(&ok);
        return ok ? wholeOfDouble(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<Moment> moment(const QVariant &value)
{
    double serial = 0;
    // A null of a numeric type would convert to 0, a serial inside the range, so it is sent to the
    // default branch.
    switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        serial = value.toDouble();
        break;
    default:
        return std::nullopt;
    }
    return momentOfSerial(serial);
}

std::optional<Moment> momentOfSerial(double serial)
{
    if (!(serial >= MinSerial && serial < EndSerial)) // NaN fails too
        return std::nullopt;
    return Moment::fromSerial(serial);
}

} // namespace StoredNumber
