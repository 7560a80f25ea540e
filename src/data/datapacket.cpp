/*
 * Reads and writes tables of typed fields as DATAPACKET XML. Bytes are decoded as UTF-8, or as
 * Windows-1252 where that fails; readPacket() then walks the XML, turns attributes into typed
 * values and hands rows to a DataPacketSink. One route holds the whole file in memory and fills a
 * DataTable, the other feeds the XML reader piece by piece and passes rows to the caller's sink.
 * Writing uses formatValue(), the counterpart of parseValue(), so a change to one must be matched
 * in the other. writeDataPacketFile() reads its own output back before it saves.
 */
#include "data/datapacket.h"
#include "data/exportrules.h"
#include "platform/regularfile.h"
#include "shell/texts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

namespace {

// Larger files are refused rather than read whole into memory.
constexpr qint64 MaxPacketBytes = qint64(512) * 1024 * 1024;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unassigned bytes stay as C1 codes.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Maps each byte to exactly one UTF-16 unit, so it cannot fail and gives the same text whether the
// input comes whole or in pieces. Byte 0x80 takes table entry 0, U+20AC; byte 0xE9 lies outside
// the table's range and becomes U+00E9 directly.
QString windows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range test and the table index.
        const auto b = uchar(ch);
        text.append(QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b)));
    }
    return text;
}

// Links a field type to the fieldtype and SUBTYPE attributes that writePacket() emits. A type
// without an entry would be written with no fieldtype, which parseType() rejects on reading, so a
// new type needs an entry here, a branch there, and cases in parseValue() and formatValue().
struct TypeName
{
    FieldType type;
    const char *fieldtype;
    const char *subtype; // nullptr: none
};

// The names we write; the reader also accepts the aliases in parseType().
constexpr TypeName TypeNames[] = {
    {FieldType::String, "string", nullptr},     {FieldType::WideString, "string.uni", nullptr},
    {FieldType::SmallInt, "i2", nullptr},        {FieldType::Integer, "i4", nullptr},
    {FieldType::LargeInt, "i8", nullptr},        {FieldType::Boolean, "boolean", nullptr},
    {FieldType::Float, "r8", nullptr},           {FieldType::Currency, "r8", "Money"},
    {FieldType::Date, "date", nullptr},          {FieldType::Time, "time", nullptr},
    {FieldType::DateTime, "dateTime", nullptr},  {FieldType::Binary, "bin.hex", "Binary"},
    {FieldType::Graphic, "bin.hex", "Graphics"}, {FieldType::Memo, "bin.hex", "Text"},
    {FieldType::WideMemo, "bin.hex", "WideText"},
};

// Matches both names without regard to case and leaves *out alone when it returns false. Several
// aliases fall on one type, so the original name is not kept: a field read as ui4 becomes Integer
// and is written as i4.
bool parseType(const QString &fieldtype, const QString &subtype, FieldType *out)
{
    const QString t = fieldtype.toLower();
    const QString s = subtype.toLower();
    if (t == u"string" || t == u"string.uni") {
        *out = t == u"string" ? FieldType::String : FieldType::WideString;
        return true;
    }
    if (t == u"i1" || t == u"ui1" || t == u"i2" || t == u"ui2") { *out = FieldType::SmallInt; return true; }
    if (t == u"i4" || t == u"ui4") { *out = FieldType::Integer; return true; }
    if (t == u"i8") { *out = FieldType::LargeInt; return true; }
    if (t == u"boolean") { *out = FieldType::Boolean; return true; }
    // Only the money subtype makes a Currency; with another subtype, or none, the field is a plain
    // Float.
    if (t == u"r8" || t == u"fixed" || t == u"fixedfmt") {
        *out = s == u"money" ? FieldType::Currency : FieldType::Float;
        return true;
    }
    if (t == u"date") { *out = FieldType::Date; return true; }
    if (t == u"time") { *out = FieldType::Time; return true; }
    if (t == u"datetime" || t == u"sqldatetime") { *out = FieldType::DateTime; return true; }
    if (t == u"bin.hex") {
        // Here the subtype alone decides between bytes and text, so an unknown one is refused
        // instead of being taken for Binary.
        if (s.isEmpty() || s == u"binary" || s == u"typedbinary") *out = FieldType::Binary;
        else if (s == u"graphics") *out = FieldType::Graphic;
        else if (s == u"text" || s == u"formatted") *out = FieldType::Memo;
        else if (s == u"widetext") *out = FieldType::WideMemo;
        else return false;
        return true;
    }
    return false;
}

QTime parseTimeText(QStringView s)
{
    // hh:mm:ss followed by optional milliseconds, with or without a separator.
    if (s.size() < 8 || s[2] != u':' || s[5] != u':')
        return {};
    bool okH, okM, okS;
    const int h = s.mid(0, 2).toInt(&okH);
    const int m = s.mid(3, 2).toInt(&okM);
    const int sec = s.mid(6, 2).toInt(&okS);
    if (!okH || !okM || !okS)
        return {};
    QStringView rest = s.mid(8);
    // The separator is optional since formatTime() writes none: 09:05:07045 and 09:05:07.045 give
    // the same time.
    if (!rest.isEmpty() && (rest[0] == u'.' || rest[0] == u','))
        rest = rest.mid(1);
    int ms = 0;
    if (!rest.isEmpty()) {
        if (rest.size() > 3)
            return {};
        bool okMs;
        ms = rest.toInt(&okMs);
        if (!okMs || ms < 0)
            return {};
        // Fewer than three digits are a decimal fraction of a second, so they are scaled up: ".5"
        // goes from 5 to 50 to 500 ms, and ".05" from 5 to 50 ms.
        for (qsizetype i = rest.size(); i < 3; ++i)
            ms *= 10;
    }
    return QTime(h, m, sec, ms); // invalid when out of range
}

// Takes exactly yyyymmdd. QDate checks the calendar, so 20230229 comes back invalid; callers test
// isValid() for wrong format and impossible day alike.
QDate parseDateText(QStringView s)
{
    if (s.size() != 8)
        return {};
    bool okY, okM, okD;
    const int y = s.mid(0, 4).toInt(&okY);
    const int m = s.mid(4, 2).toInt(&okM);
    const int d = s.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        return {};
    return QDate(y, m, d);
}

// Text with every unpaired UTF-16 surrogate replaced by U+FFFD: one such unit makes the XML
// writer's encoder emit garbage for the rest of the file, and no file may carry it.
QString withPairedSurrogates(const QString &s)
{
    // Looks at the unit's neighbour in the untouched input s, so replacements made in the copy
    // cannot change the verdict on later units. For D83D D83D DE00 the first unit is unpaired and
    // the other two form a pair, giving FFFD D83D DE00.
    const auto unpaired = [&s](qsizetype i) {
        const QChar c = s[i];
        if (c.isHighSurrogate())
            return i + 1 >= s.size() || !s[i + 1].isLowSurrogate();
        if (c.isLowSurrogate())
            return i == 0 || !s[i - 1].isHighSurrogate();
        return false;
    };
    qsizetype i = 0;
    while (i < s.size() && !unpaired(i))
        ++i;
    // Text without stray surrogates is the usual case and is returned as a shared QString, without
    // copying its characters.
    if (i == s.size())
        return s;
    QString out = s;
    for (; i < out.size(); ++i)
        if (unpaired(i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

// Converts one attribute's text into the variant type the field uses in memory. On false, *out has
// not been touched and readPacket() refuses the whole packet. String fields take the text as it
// is, blanks included; numbers, dates, times and booleans are trimmed first.
bool parseValue(const FieldDef &field, const QString &text, QVariant *out)
{
    switch (field.type) {
    case FieldType::String:
    case FieldType::WideString:
        *out = text;
        return true;
    case FieldType::SmallInt:
    case FieldType::Integer:
    // All integer types are held as qint64 and the narrower widths are not enforced, so 4294967295
    // in a ui4 field, which parseType() maps to Integer, is still read.
    case FieldType::LargeInt: {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (ok)
            *out = v;
        return ok;
    }
    case FieldType::Boolean: {
        // Lowered because formatValue() writes TRUE and FALSE in capitals.
        const QString t = text.trimmed().toLower();
        if (t == u"true" || t == u"1") { *out = true; return true; }
        if (t == u"false" || t == u"0") { *out = false; return true; }
        return false;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok)
            *out = v;
        return ok;
    }
    case FieldType::Date: {
        const QDate d = parseDateText(text.trimmed());
        if (d.isValid())
            *out = d;
        return d.isValid();
    }
    case FieldType::Time: {
        const QTime t = parseTimeText(text.trimmed());
        if (t.isValid())
            *out = t;
        return t.isValid();
    }
    case FieldType::DateTime: {
        const QString t = text.trimmed();
        const QDate d = parseDateText(QStringView(t).left(8));
        // A date without a time part means midnight: "20240131" gives 2024-01-31 00:00. With more
        // than eight characters, the ninth must be a capital T and the rest a full time.
        QTime tm(0, 0);
        if (t.size() > 8) {
            if (t[8] != u'T')
                return false;
            tm = parseTimeText(QStringView(t).mid(9));
        }
        if (!d.isValid() || !tm.isValid())
            return false;
        *out = QDateTime(d, tm, Qt::UTC); // naive: as UTC every wall-clock moment stays valid
        return true;
    }
    case FieldType::Binary:
    case FieldType::Graphic:
    case FieldType::Memo:
    case FieldType::WideMemo: {
        // The content is Base64 although the fieldtype is called bin.hex. Characters beyond
        // Latin-1 turn into question marks in toLatin1(), which are not Base64 either, so decoding
        // stops on them and the value is refused.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        if (field.type == FieldType::Memo) {
            *out = decodeText(decoded.decoded);
        } else if (field.type == FieldType::WideMemo) {
            // UTF-16 uses two bytes a unit, so an odd count means the data was cut or is of
            // another kind.
            if (decoded.decoded.size() % 2)
                return false;
            QStringDecoder utf16(QStringDecoder::Utf16LE);
            *out = withPairedSurrogates(QString(utf16(decoded.decoded)));
        } else {
            *out = decoded.decoded;
        }
        return true;
    }
    }
    return false;
}

// Puts the milliseconds straight after the seconds, padded to three digits: 45 ms after 09:05:07
// gives 09:05:07045. Without the padding parseTimeText() would take "45" as a fraction and read
// 450 ms.
QString formatTime(const QTime &t)
{
    return t.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
}

// Gives the text that parseValue() turns back into the same kind of value. Nulls must be filtered
// out by the caller, as writePacket() does, because the conversions here would turn them into
// ordinary values such as 0 or FALSE.
QString formatValue(const FieldDef &field, const QVariant &v)
{
    switch (field.type) {
    case FieldType::String:
    case FieldType::WideString:
        return v.toString();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Float:
    case FieldType::Currency:
        // Seventeen significant digits are enough for any finite double to read back as exactly
        // the same number; 0.1 is written as 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyyMMdd"));
    case FieldType::Time:
        return formatTime(v.toTime());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(QStringLiteral("yyyyMMdd")) + u'T' + formatTime(dt.time());
    }
    case FieldType::Memo:
        // Written as UTF-8, which decodeText() tries first when the memo is read. The Base64 layer
        // also carries control characters that xmlSafe() would drop from plain string fields.
        return QString::fromLatin1(withPairedSurrogates(v.toString()).toUtf8().toBase64());
    case FieldType::WideMemo: {
        const QString s = withPairedSurrogates(v.toString());
        QByteArray bytes;
        bytes.reserve(s.size() * 2);
        for (QChar c : s) {
            // The low byte goes first whatever the machine's own byte order, matching the Utf16LE
            // decoder in parseValue(): U+0041 becomes the bytes 41 00.
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return QString::fromLatin1(bytes.toBase64());
    }
    case FieldType::Binary:
    case FieldType::Graphic:
        return QString::fromLatin1(v.toByteArray().toBase64());
    }
    return {};
}

// Field names that are not XML names (a blank, a leading digit) are written with a made-up
// attrname and their own name as fieldname.
bool isXmlName(const QString &s)
{
    // A colon is not accepted here or below, since an XML reader that knows namespaces would take
    // the part before it as a prefix.
    if (s.isEmpty() || !(s[0].isLetter() || s[0] == u'_'))
        return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
    });
}

// The attribute name of each field: its own name where that is an XML name, else a made-up
// "F<n>_" that no other field's attribute uses (a field may well be named "F7_" itself).
QStringList attrNamesOf(const QList<FieldDef> &fields)
{
    // The usable names of all fields are gathered before any name is made up, so a made-up name
    // also avoids fields that come later in the list.
    QSet<QString> taken;
    for (const FieldDef &f : fields)
        if (isXmlName(f.name))
            taken.insert(f.name.toCaseFolded());
    QStringList names;
    names.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (isXmlName(fields[i].name)) {
            names.append(fields[i].name);
            continue;
        }
        QString made = QStringLiteral("F%1_").arg(i + 1);
        // With fields "My name" and "F1_", the first would get F1_, which is taken, and so becomes
        // F1__. The comparison is case-folded, so made-up names never differ from another
        // attribute by case alone.
        while (taken.contains(made.toCaseFolded()))
            made += u'_';
        taken.insert(made.toCaseFolded());
        names.append(made);
    }
    return names;
}

bool isXmlChar(char16_t c)
{
    // XML 1.0 allows only tab, line feed and carriage return below 0x20. Surrogates pass this test
    // unit by unit, so the text must have gone through withPairedSurrogates() before.
    return c >= 0x20 ? (c != 0xFFFE && c != 0xFFFF) : (c == 0x09 || c == 0x0A || c == 0x0D);
}

// Prepares text for an attribute. Characters that XML cannot hold even in escaped form are
// dropped, not replaced, so "a", 0x01, "b" becomes "ab" and the text may get shorter.
QString xmlSafe(const QString &text)
{
    const QString s = withPairedSurrogates(text);
    if (std::all_of(s.begin(), s.end(), [](QChar c) { return isXmlChar(c.unicode()); }))
        return s;
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (isXmlChar(c.unicode()))
            out.append(c);
    return out;
}

// Three-way comparison behind sort() and locate(): negative, zero or positive. The case setting
// affects only strings.
int compareValues(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs)
{
    // Null sorts before any value and equals another null: a null against a value gives 0 - 1 =
    // -1, a value against a null gives 1, and two nulls give 0.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    // Values of one field share a type: compared in place, without copies (sorting compares
    // each row many times).
    const int type = a.typeId();
    if (type == b.typeId()) {
        if (type == QMetaType::QString)
            return QString::compare(*static_cast<const QString *>(a.constData()),
                                    *static_cast<const QString *>(b.constData()), cs);
        if (type == QMetaType::QDateTime) {
            const QDateTime &x = *static_cast<const QDateTime *>(a.constData());
            const QDateTime &y = *static_cast<const QDateTime *>(b.constData());
            if (x.isValid() && y.isValid()) {
                const qint64 mx = x.toMSecsSinceEpoch(), my = y.toMSecsSinceEpoch();
                return mx < my ? -1 : (my < mx ? 1 : 0);
            }
        }
    }
    switch (type) {
    case QMetaType::QString:
        return QString::compare(a.toString(), b.toString(), cs);
    case QMetaType::QByteArray: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default:
        break;
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

QString tooLargeText() { return uiText("Data packet too large message", "The file is too large."); }

// Sets only the message and leaves ok at its default, which the callers here rely on being false.
DataPacketReadResult fail(const QString &message)
{
    DataPacketReadResult r;
    r.error = message;
    return r;
}

} // namespace

// Tries UTF-8 first, because text in another encoding that uses bytes above 0x7F seldom happens to
// be valid UTF-8, while the Windows-1252 step accepts any bytes. A leading byte order mark is
// removed in both cases. wasLegacy may be null.
QString decodeText(const QByteArray &bytes, bool *wasLegacy)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    // The decoder does its work when its result is turned into a QString, so the error can be
    // asked for only after that.
    if (!utf8.hasError()) {
        if (wasLegacy)
            *wasLegacy = false;
        return text;
    }
    if (wasLegacy)
        *wasLegacy = true;
    return windows1252(data);
}

DataTable::DataTable(QList<FieldDef> fields) : m_fields(std::move(fields)) {}

// Searches linearly and returns the first match. readPacket() refuses field names that differ only
// in case, so in a table read from a packet the match is unique. Loops over many rows should look
// the index up once.
int DataTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown field name gives the same null as an empty cell; use fieldIndex() where the
// difference matters. The row must exist.
QVariant DataTable::value(int row, const QString &fieldName) const
{
    const int f = fieldIndex(fieldName);
    return f < 0 ? QVariant() : m_rows[row][f];
}

int DataTable::appendRow(QVariantList values)
{
    // Makes each row as wide as the field list: missing values become null and surplus ones are
    // cut off. Access by field index elsewhere depends on this.
    values.resize(m_fields.size());
    m_rows.append(std::move(values));
    return int(m_rows.size()) - 1;
}

// The first key that tells two rows apart decides, and rows equal in all keys keep their order.
// Each key's field must be a valid field index.
void DataTable::sort(const QList<SortKey> &keys)
{
    const auto less = [&keys](const QVariantList &a, const QVariantList &b) {
        for (const SortKey &k : keys) {
            const int c = compareValues(a[k.field], b[k.field], k.caseSensitivity);
            // Descending reverses the whole comparison, nulls included, so they come last instead
            // of first.
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    };
    // Files are often saved in the order asked for: one pass tells.
    if (std::is_sorted(m_rows.cbegin(), m_rows.cend(), less))
        return;
    std::stable_sort(m_rows.begin(), m_rows.end(), less);
}

// Returns the first matching row at or after `from`, or -1. To walk through duplicates, call again
// with the last result plus one; a negative start counts as 0.
int DataTable::locate(int field, const QVariant &value, Qt::CaseSensitivity cs, int from) const
{
    if (field < 0 || field >= m_fields.size())
        return -1;
    for (int r = std::max(from, 0); r < m_rows.size(); ++r) {
        const QVariant &v = m_rows[r][field];
        // Null is a value one can search for, and it matches only null, so an empty string does
        // not find a null cell.
        if (v.isNull() != value.isNull())
            continue;
        if (v.isNull() || compareValues(v, value, cs) == 0)
            return r;
    }
    return -1;
}

namespace {

// Fields and rows collected into a table, handed over only when the whole packet has read.
class TableSink final : public DataPacketSink
{
public:
    void setFields(const QList<FieldDef> &fields) override { m_fields = fields; }
    // Takes the row's contents out of the reader's own list, which readPacket() therefore resets
    // before filling it again.
    void addRow(QVariantList &values) override { m_rows.append(std::move(values)); }
    // Moves the rows out, so it is meant to be called once, after reading has succeeded.
    DataTable take()
    {
        DataTable table(m_fields);
        for (QVariantList &row : m_rows)
            table.appendRow(std::move(row));
        return table;
    }

private:
    QList<FieldDef> m_fields;
    QList<QVariantList> m_rows;
};

// Reads the packet `xml` holds; `more` gives it the next piece of text when it runs out (false at
// the end of the text).
DataPacketReadResult readPacket(QXmlStreamReader &xml, const std::function<bool()> &more, DataPacketSink &sink)
{
    const auto where = [&xml]() {
        return fillPlaceholders(uiText("Data packet position", " (line <%v1>, column <%v2>)"),
                                {{QStringLiteral("<%v1>"), QString::number(xml.lineNumber())},
                                 {QStringLiteral("<%v2>"), QString::number(xml.columnNumber())}});
    };

    QList<FieldDef> fields;
    QStringList attrNames;
    // Starts at -1, not 0, so that a packet whose field list is empty still leads to one
    // setFields() call.
    qsizetype fieldsGiven = -1; // how many fields the sink was told of
    qsizetype rowCount = 0;
    QVariantList row;
    bool sawRoot = false, sawFields = false, inRowData = false, inFields = false;
    int depth = 0;

    for (;;) {
        if (xml.atEnd()) {
            // Running out of text in the middle of the document is not final while more pieces can
            // come: the reader takes up where it stopped once data has been added. Other errors,
            // or no more text, end the loop.
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && more && more())
                continue;
            break;
        }
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 1) {
                if (name != u"DATAPACKET")
                    return fail(fillPlaceholders(uiText("Data packet wrong root message", "Not a data packet: the root element is <<%v>>."),
                                                 {{QStringLiteral("<%v>"), name.toString()}}));
                sawRoot = true;
            } else if (name == u"FIELDS" && depth == 3) {
                inFields = true;
                sawFields = true;
            } else if (name == u"FIELD" && inFields && depth == 4) {
                const auto attrs = xml.attributes();
                const QString attrName = attrs.value(QLatin1String("attrname")).toString();
                if (attrName.isEmpty())
                    return fail(uiText("Data packet unnamed field message", "A field has no name") + where());
                FieldDef def;
                // The attrname is what the rows use; fieldname, when given, is the real name, as
                // writePacket() writes it for names that are not XML names.
                def.name = attrs.hasAttribute(QLatin1String("fieldname")) ? attrs.value(QLatin1String("fieldname")).toString() : attrName;
                if (!parseType(attrs.value(QLatin1String("fieldtype")).toString(), attrs.value(QLatin1String("SUBTYPE")).toString(), &def.type))
                    return fail(fillPlaceholders(uiText("Data packet field type message", "Field <%v1> has the unsupported type \"<%v2>\""),
                                                 {{QStringLiteral("<%v1>"), def.name},
                                                  {QStringLiteral("<%v2>"), attrs.value(QLatin1String("fieldtype")).toString()}})
                                + where());
                // A missing or unreadable WIDTH becomes 0, which writePacket() treats as no width.
                def.width = attrs.value(QLatin1String("WIDTH")).toInt();
                for (int i = 0; i < fields.size(); ++i)
                    if (attrNames[i] == attrName || fields[i].name.compare(def.name, Qt::CaseInsensitive) == 0)
                        return fail(fillPlaceholders(uiText("Data packet field twice message", "Field <%v> is defined twice"),
                                                     {{QStringLiteral("<%v>"), def.name}})
                                    + where());
                fields.append(def);
                attrNames.append(attrName);
            } else if (name == u"ROWDATA" && depth == 2) {
                if (!sawFields)
                    return fail(uiText("Data packet rows first message", "Rows come before the field definitions") + where());
                inRowData = true;
            } else if (name == u"ROW") {
                if (!inRowData || depth != 3)
                    return fail(uiText("Data packet stray row message", "A row stands outside ROWDATA") + where());
                // The sink must know the fields before its first row. The count is compared on
                // every row, so definitions added after earlier rows are announced again.
                if (fieldsGiven != fields.size()) {
                    sink.setFields(fields);
                    fieldsGiven = fields.size();
                }
                // The list is reused and the sink may have moved its contents away. Clearing
                // before resizing makes every cell null, so a field without an attribute in this
                // ROW stays null and keeps nothing from the row before.
                row.clear();
                row.resize(fields.size());
                const auto attrs = xml.attributes();
                for (int i = 0; i < fields.size(); ++i) {
                    if (!attrs.hasAttribute(attrNames[i]))
                        continue;
                    if (!parseValue(fields[i], attrs.value(attrNames[i]).toString(), &row[i]))
                        return fail(fillPlaceholders(uiText("Data packet bad value message",
                                                            "Row <%v1>: field <%v2> holds a value that does not fit its type"),
                                                     {{QStringLiteral("<%v1>"), QString::number(rowCount + 1)},
                                                      {QStringLiteral("<%v2>"), fields[i].name}})
                                    + where());
                }
                ++rowCount;
                sink.addRow(row);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"FIELDS")
                inFields = false;
            else if (name == u"ROWDATA")
                inRowData = false;
            --depth;
        }
    }
    // Checked before the missing root and field list, since damaged XML can be the reason that
    // they were not seen.
    if (xml.hasError())
        return fail(fillPlaceholders(uiText("Data packet damaged message", "Damaged XML: <%v>"),
                                     {{QStringLiteral("<%v>"), xml.errorString()}})
                    + where());
    if (!sawRoot)
        return fail(uiText("Data packet no root message", "Not a data packet: no DATAPACKET element."));
    if (!sawFields)
        return fail(uiText("Data packet no fields message", "The data packet has no field definitions."));
    // A packet without rows has not announced its fields yet, so the sink gets them here.
    if (fieldsGiven != fields.size())
        sink.setFields(fields);
    DataPacketReadResult result;
    result.ok = true;
    return result;
}

// Pieces of a file short enough to hold a few at a time.
constexpr qint64 PieceBytes = 1024 * 1024;

// Reads the next piece of `file` into `piece`, ending it before a byte that starts a UTF-8
// character, so valid UTF-8 decodes piece by piece as it does whole. False on a read error.
bool readPiece(QFile &file, QByteArray &carry, QByteArray &piece)
{
    // Bytes held back from the previous piece go in front of the new ones, so `carry` must be
    // passed unchanged from call to call.
    piece = std::move(carry);
    carry = QByteArray();
    const qsizetype have = piece.size();
    piece.resize(have + PieceBytes);
    const qint64 got = file.read(piece.data() + have, PieceBytes);
    if (got < 0)
        return false;
    piece.truncate(have + got);
    // The last piece is returned whole and `carry` stays empty; a character cut off by the end of
    // the file then shows up as a decoding error.
    if (file.atEnd())
        return true;
    // A UTF-8 character is at most four bytes: at most three continuation bytes end a piece.
    qsizetype cut = piece.size();
    // Steps back over continuation bytes, and the next test over the lead byte. A piece ending in
    // E2 82 is cut before E2, and both bytes start the next piece, where the third one follows. A
    // complete multi-byte character at the end is moved along too, which does no harm. Keeping cut
    // above 0 leaves at least one byte in the piece.
    for (int back = 0; back < 3 && cut > 1 && (uchar(piece.at(cut - 1)) & 0xC0) == 0x80; ++back)
        --cut;
    if (cut > 1 && uchar(piece.at(cut - 1)) >= 0xC0)
        --cut;
    if (cut < piece.size()) {
        carry = piece.mid(cut);
        piece.truncate(cut);
    }
    return true;
}

QString readErrorText(const QString &path, const QFile &file)
{
    return fillPlaceholders(uiText("Data packet read error message", "Cannot read <%f>: <%v>"),
                            {{QStringLiteral("<%f>"), path}, {QStringLiteral("<%v>"), file.errorString()}});
}

} // namespace

// Decodes and reads a packet held in memory. Rows gather in a private sink, so *out changes only
// on success and keeps its old contents after a failure.
DataPacketReadResult readDataPacket(const QByteArray &bytes, DataTable *out)
{
    if (bytes.size() > MaxPacketBytes)
        return fail(tooLargeText());
    bool legacy = false;
    QXmlStreamReader xml(decodeText(bytes, &legacy));
    TableSink sink;
    DataPacketReadResult result = readPacket(xml, {}, sink);
    if (!result.ok)
        return result;
    result.legacyEncoding = legacy;
    *out = sink.take();
    return result;
}

// Opens a packet file for reading, refusing what is not a regular file or is too large to hold.
static DataPacketReadResult openPacketFile(const QString &path, QFile &file)
{
    if (!isRegularFile(path))
        return fail(fillPlaceholders(uiText("Data packet not a file message", "Cannot open <%f>: it is not a file."),
                                     {{QStringLiteral("<%f>"), path}}));
    if (!file.open(QIODevice::ReadOnly))
        return fail(fillPlaceholders(uiText("Data packet open error message", "Cannot open <%f>: <%v>"),
                                     {{QStringLiteral("<%f>"), path}, {QStringLiteral("<%v>"), file.errorString()}}));
    // The size is asked of the opened file, before any of it is read.
    if (file.size() > MaxPacketBytes)
        return fail(tooLargeText());
    DataPacketReadResult opened;
    opened.ok = true;
    return opened;
}

DataPacketReadResult readDataPacketFile(const QString &path, DataTable *out)
{
    QFile file(path);
    if (DataPacketReadResult refused = openPacketFile(path, file); !refused.ok)
        return refused;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(readErrorText(path, file));
    return readDataPacket(bytes, out);
}

// Reads the file twice in pieces, so that neither its bytes nor its text are ever in memory whole.
// On failure the sink may already have received fields and rows, and the caller has to discard
// them.
DataPacketReadResult readDataPacketFile(const QString &path, DataPacketSink &sink)
{
    QFile file(path);
    if (DataPacketReadResult refused = openPacketFile(path, file); !refused.ok)
        return refused;
    // The text is UTF-8 when all of it is, else Windows-1252, as decodeText() reads it: one pass
    // tells which, the next reads.
    const auto skipMark = [&file] {
        if (file.peek(3) == "\xEF\xBB\xBF")
            file.read(3);
    };
    skipMark();
    bool legacy = false;
    QByteArray piece, carry;
    // One piece that is not valid UTF-8 settles the encoding of the whole file, so the scan can
    // stop there.
    while (!file.atEnd() && !legacy) {
        if (!readPiece(file, carry, piece))
            return fail(readErrorText(path, file));
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The text itself is not needed; building it runs the decoder, which sets the error flag
        // read next.
        const QString text = utf8(piece);
        legacy = utf8.hasError();
    }
    if (file.error() != QFileDevice::NoError)
        return fail(readErrorText(path, file));
    if (!file.seek(0))
        return fail(readErrorText(path, file));
    // Going back to the start puts the byte order mark in front again. The carry is emptied as
    // well, because a scan that stopped early can leave bytes from the middle of the file in it.
    skipMark();
    carry.clear();
    bool readFailed = false;
    QXmlStreamReader xml;
    const auto more = [&]() {
        if (file.atEnd() && carry.isEmpty())
            return false;
        if (!readPiece(file, carry, piece)) {
            readFailed = true;
            return false;
        }
        xml.addData(legacy ? windows1252(piece) : QString::fromUtf8(piece));
        return true;
    };
    // An empty text is read as an empty packet is.
    if (!more())
        xml.addData(QString());
    DataPacketReadResult result = readPacket(xml, more, sink);
    // A failed read looks to the XML reader like a document that ends too soon, so the read error
    // takes the place of whatever readPacket() reported.
    if (readFailed || file.error() != QFileDevice::NoError)
        return fail(readErrorText(path, file));
    result.legacyEncoding = legacy;
    return result;
}

namespace {

// Writes the table in the layout readPacket() expects, with the field list before the rows.
// Returns false when the XML writer met an error, and then *out may hold part of a document.
bool writePacket(const DataTable &table, QByteArray *out)
{
    QByteArray &bytes = *out;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(false);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    const QStringList attrNames = attrNamesOf(table.fields());
    for (const FieldDef &f : table.fields()) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        // The index comes from the element's address, so f has to stay a reference into the list;
        // with a copy the subtraction would mean nothing.
        const QString &attrName = attrNames[&f - table.fields().data()];
        xml.writeAttribute(QStringLiteral("attrname"), attrName);
        if (attrName != f.name)
            xml.writeAttribute(QStringLiteral("fieldname"), xmlSafe(f.name));
        for (const TypeName &t : TypeNames) {
            if (t.type != f.type)
                continue;
            xml.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(t.fieldtype));
            if (t.subtype)
                xml.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(t.subtype));
            break;
        }
        if ((f.type == FieldType::String || f.type == FieldType::WideString) && f.width > 0)
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.width));
    }
    xml.writeEndElement(); // FIELDS
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (int r = 0; r < table.rowCount(); ++r) {
        // Automatic formatting is off, so this break puts each row on its own line. The reader
        // ignores text between elements.
        xml.writeCharacters(QStringLiteral("\n"));
        xml.writeEmptyElement(QStringLiteral("ROW"));
        for (int f = 0; f < table.fieldCount(); ++f) {
            const QVariant &v = table.value(r, f);
            // Null is expressed by leaving the attribute out, which readPacket() turns back into
            // null. An empty string is written as an empty attribute, so the two stay apart.
            if (!v.isNull())
                xml.writeAttribute(attrNames[f], xmlSafe(formatValue(table.fields()[f], v)));
        }
    }
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    return !xml.hasError();
}

} // namespace

QByteArray writeDataPacket(const DataTable &table)
{
    QByteArray bytes;
    // Partial output is thrown away: the caller gets either a complete document or an empty array.
    if (!writePacket(table, &bytes))
        return QByteArray();
    return bytes;
}

// Saves only after the new bytes have been read back with the same row count and field
// definitions, so a table that fails this check leaves the file at `path` as it was. The error
// pointer may be null.
bool writeDataPacketFile(const QString &path, const DataTable &table, QString *error)
{
    const auto failWith = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The file replaces a good one: what is written must read back as the same table first.
    QByteArray bytes;
    DataTable back;
    // Reading back also applies the reader's limits: output above MaxPacketBytes, or a value whose
    // text parseValue() refuses, stops the save here and not when the file is next opened.
    if (!writePacket(table, &bytes) || !readDataPacket(bytes, &back).ok || back.rowCount() != table.rowCount()
        || back.fields() != table.fields())
        return failWith(uiText("Data packet write error message", "The data could not be written as a data packet."));
    return saveUserFile(path, bytes, error);
}
