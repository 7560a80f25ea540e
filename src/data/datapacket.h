#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// The client-dataset XML data packet: language files (".ln"), report templates (".rep"), the XML
// export and the version-2 data files all use it.
//
//   <DATAPACKET Version="2.0">
//     <METADATA><FIELDS><FIELD attrname="Name" fieldtype="string" WIDTH="255"/>...</FIELDS><PARAMS/></METADATA>
//     <ROWDATA><ROW Name="..."/>...</ROWDATA>
//   </DATAPACKET>
//
// A missing ROW attribute is a null value. Binary and memo fields hold base64 text.

enum class FieldType {
    String,     // "string"
    WideString, // "string.uni"
    SmallInt,   // "i2" (also "i1", "ui1", "ui2")
    Integer,    // "i4" (also "ui4"; SUBTYPE "Autoinc")
    LargeInt,   // "i8"
    Boolean,    // "boolean": "TRUE" / "FALSE"
    Float,      // "r8" (also "fixed", "fixedFMT")
    Currency,   // "r8" SUBTYPE "Money"
    Date,       // "date": yyyyMMdd
    Time,       // "time": hh:mm:sszzz
    DateTime,   // "dateTime" (also "SQLdateTime"): yyyyMMddThh:mm:sszzz
    Binary,     // "bin.hex" SUBTYPE "Binary": QByteArray
    Graphic,    // "bin.hex" SUBTYPE "Graphics": QByteArray
    Memo,       // "bin.hex" SUBTYPE "Text": QString (UTF-8 bytes; Windows-1252 when not valid UTF-8)
    WideMemo,   // "bin.hex" SUBTYPE "WideText": QString (UTF-16LE bytes)
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int width = 0; // characters for strings, 0 when not given

    bool isText() const
    {
        return type == FieldType::String || type == FieldType::WideString || type == FieldType::Memo
            || type == FieldType::WideMemo;
    }
    bool operator==(const FieldDef &) const = default;
};

struct SortKey
{
    int field;
    bool descending = false;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
};

// An in-memory table: field definitions plus rows of values. A value is a null QVariant for null,
// else QString (text types), qint64 (integer types), bool, double, QDate, QTime, QDateTime (naive
// wall-clock time, held as UTC) or QByteArray (Binary, Graphic).
class DataTable
{
public:
    DataTable() = default;
    explicit DataTable(QList<FieldDef> fields);

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Field names match regardless of letter case; -1 when there is no such field.
    int fieldIndex(const QString &name) const;

    int rowCount() const { return int(m_rows.size()); }
    const QVariant &value(int row, int field) const { return m_rows[row][field]; }
    QVariant value(int row, const QString &fieldName) const;
    void setValue(int row, int field, const QVariant &value) { m_rows[row][field] = value; }
    // Appends a row; missing trailing values are null. Returns its index.
    int appendRow(QVariantList values = {});
    void removeRow(int row) { m_rows.removeAt(row); }
    void clearRows() { m_rows.clear(); }

    // Stable sort by the keys in order; nulls sort first.
    void sort(const QList<SortKey> &keys);
    // The first row at or after `from` whose field equals `value` (text compared with `cs`); -1 when none.
    int locate(int field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive, int from = 0) const;

private:
    QList<FieldDef> m_fields;
    QList<QVariantList> m_rows;
};

struct DataPacketReadResult
{
    bool ok = false;
    QString error; // what was wrong and where (line and column for XML faults)
    bool legacyEncoding = false; // the bytes were not valid UTF-8 and were read as Windows-1252
};

// Takes a packet's rows one at a time, so a large file need not be held whole.
class DataPacketSink
{
public:
    virtual ~DataPacketSink() = default;
    // The field definitions so far, before the first row and again whenever a later FIELDS element
    // added some (rows before it lack the new fields' values).
    virtual void setFields(const QList<FieldDef> &fields) = 0;
    // One row, a value per field (null where the row has none); the sink may take the values.
    virtual void addRow(QVariantList &values) = 0;
};

// Strict readers: damaged XML, a missing METADATA/FIELDS, an unknown field type, a value that does
// not parse or a row outside ROWDATA fail with a message and leave `out` untouched.
DataPacketReadResult readDataPacket(const QByteArray &bytes, DataTable *out);
DataPacketReadResult readDataPacketFile(const QString &path, DataTable *out);
// The file read as above, a piece at a time: its rows go to `sink` as they are read (so after a
// failure the sink holds some of them), and neither the file's bytes nor its text are held whole.
DataPacketReadResult readDataPacketFile(const QString &path, DataPacketSink &sink);

// UTF-8 XML with a fixed layout, so equal tables give equal bytes. Characters that XML 1.0 cannot
// hold (control characters other than tab, line feed and carriage return) are left out; an
// unpaired UTF-16 surrogate in any text becomes U+FFFD (the reader does the same for WideMemo).
// Empty when the XML writer failed.
QByteArray writeDataPacket(const DataTable &table);
// Written through a temporary file and renamed into place, only when the bytes read back as the
// table and reached the disk whole; false with `error` set otherwise, the old file untouched. A
// new file is readable by its owner only.
bool writeDataPacketFile(const QString &path, const DataTable &table, QString *error = nullptr);

// Bytes to text: UTF-8 when valid, else Windows-1252 (the rule for every text file we read).
QString decodeText(const QByteArray &bytes, bool *wasLegacy = nullptr);
