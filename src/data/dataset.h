#pragma once

#include "data/moment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

// How a stored number reads, in one place: every reader of rows goes through these, and the
// SQL narrowing of the day queries decides only for values these read the same way (see
// appointmentqueries.cpp).
// - A whole number holds when it is stored as an integer, as a real without a fraction within
//   the 64-bit range, or as text of such a number. A fraction (2.6), infinity, a value beyond
//   the 64-bit range or other text is damaged and reads as NULL: never rounded, truncated or
//   cut to the range, so no two readers can make different numbers of it.
// - A moment holds when it is stored as a number (integer or real) of serial days from
//   0001-01-01 up to the end of 9999-12-31, the dates the file format has. Anything else (text,
//   infinity, an absurd serial) is damaged and reads as NULL.
namespace StoredNumber {
inline constexpr double MinSerial = -693593.0; // 0001-01-01
inline constexpr double EndSerial = 2958466.0; // 10000-01-01, excluded
std::optional<qint64> whole(const QVariant &value);
std::optional<Moment> moment(const QVariant &value);
// moment() of a value stored as a number, given as a double.
std::optional<Moment> momentOfSerial(double serial);
} // namespace StoredNumber

// Typed reads with the conversions every caller expects of a stored row: NULL reads as "" for
// text, 0 for amounts and day 0 for moments; where NULL and empty mean different things the
// optional and isNull readers keep them apart. Damaged numbers read as NULL (StoredNumber).
template <typename Source>
class FieldAccess
{
public:
    bool isNull(const QString &column) const { return raw(column).isNull(); }
    bool has(const QString &column) const { return self().hasColumn(column); }

    // Text as stored; NULL reads as "". Numbers stored in a text column read as their digits.
    QString text(const QString &column) const
    {
        const QVariant v = raw(column);
        if (v.isNull())
            return QString();
        return v.toString();
    }
    qint64 integer(const QString &column) const { return optionalInteger(column).value_or(0); }
    std::optional<qint64> optionalInteger(const QString &column) const { return StoredNumber::whole(raw(column)); }
    Moment moment(const QString &column) const { return optionalMoment(column).value_or(Moment()); }
    std::optional<Moment> optionalMoment(const QString &column) const { return StoredNumber::moment(raw(column)); }
    QByteArray blob(const QString &column) const { return raw(column).toByteArray(); }
    qint64 id() const { return integer(QStringLiteral("ID")); }
    // The ID as the program carries it: text.
    QString idText() const { return isNull(QStringLiteral("ID")) ? QString() : QString::number(id()); }

private:
    const Source &self() const { return static_cast<const Source &>(*this); }
    QVariant raw(const QString &column) const { return self().rawValue(column); }
};

// Column positions of a result by name. Looking a name up in a QSqlRecord scans every field
// with a case-insensitive compare, and building a record per row allocates a field per column;
// a view reads a few dozen columns of hundreds of rows, so the positions are found once per
// result and shared by its rows.
class ColumnIndex
{
public:
    explicit ColumnIndex(const QSqlRecord &record);
    // The position of a column (SQL names ignore case), or -1.
    int indexOf(const QString &column) const;
    int count() const { return m_count; }

private:
    QHash<QString, int> m_exact;
    QHash<QString, int> m_folded;
    int m_count = 0;
};

// One row read into memory.
class Row : public FieldAccess<Row>
{
public:
    Row() = default;
    explicit Row(const QSqlRecord &record);
    Row(QVariantList values, std::shared_ptr<const ColumnIndex> index)
        : m_values(std::move(values)), m_index(std::move(index)) {}
    QVariant rawValue(const QString &column) const
    {
        const int i = position(column);
        return i < 0 ? QVariant() : m_values.at(i);
    }
    bool hasColumn(const QString &column) const { return position(column) >= 0; }
    // The position of a column (SQL names ignore case), or -1; rows of one read share them.
    int columnOf(const QString &column) const { return position(column); }
    // The value at a position; invalid beyond the columns.
    QVariant value(int index) const { return index < 0 || index >= m_values.size() ? QVariant() : m_values.at(index); }

private:
    int position(const QString &column) const { return m_index ? m_index->indexOf(column) : -1; }
    QVariantList m_values;
    std::shared_ptr<const ColumnIndex> m_index;
};

// One row kept as SQLite gave it, in one buffer: numbers as they are, texts and blobs as their
// bytes, each value made a QVariant only when it is asked for. Bulk readers hold thousands of
// rows of which a report or an export reads a few columns each; a Row per value would build a
// string for every column of every row. Values read as a Row's do.
class StoredRow : public FieldAccess<StoredRow>
{
public:
    StoredRow() = default;
    QVariant rawValue(const QString &column) const { return value(position(column)); }
    bool hasColumn(const QString &column) const { return position(column) >= 0; }
    int columnCount() const;
    // The position of a column (SQL names ignore case), or -1.
    int columnOf(const QString &column) const { return position(column); }
    // The value at a position of the result; invalid beyond the columns.
    QVariant value(int index) const;
    // The stored integer at a position, or the whole number its text spells exactly as the
    // number's own text ("7", never " 7" or "07"); none for anything else.
    std::optional<qint64> exactInteger(int index) const;
    // The same values as a Row, for code that takes one.
    Row toRow() const;

private:
    friend class Database;
    enum class Kind : qint32 { Null, Integer, Real, Text, Blob };
    struct Cell
    {
        qint64 data; // the integer, the real's bits, or the offset of the bytes
        qint32 size;
        Kind kind;
    };
    StoredRow(std::shared_ptr<const char[]> block, const char *data, std::shared_ptr<const ColumnIndex> index)
        : m_block(std::move(block)), m_data(data), m_index(std::move(index)) {}
    int position(const QString &column) const { return m_index ? m_index->indexOf(column) : -1; }
    bool cellAt(int index, Cell *cell) const;
    // Rows of one read share blocks of memory: m_data, inside m_block, holds the cells of every
    // column, then the bytes of the texts and blobs.
    std::shared_ptr<const char[]> m_block;
    const char *m_data = nullptr;
    std::shared_ptr<const ColumnIndex> m_index;
};
Q_DECLARE_TYPEINFO(StoredRow, Q_RELOCATABLE_TYPE);

// A forward-only result read row by row, so a list shows what it queries without holding a table.
class Cursor : public FieldAccess<Cursor>
{
public:
    Cursor() = default;
    explicit Cursor(QSqlQuery query) : m_query(std::move(query)) {}

    bool isValid() const { return m_query.isActive(); }
    // False at the end of the rows and when a row could not be read: hasError tells them apart.
    bool next() { return m_query.next(); }
    bool hasError() const { return m_query.lastError().isValid(); }
    QString errorText() const { return m_query.lastError().text(); }
    Row row() const;
    QVariant rawValue(const QString &column) const
    {
        const int i = index()->indexOf(column);
        return i < 0 ? QVariant() : m_query.value(i);
    }
    bool hasColumn(const QString &column) const { return index()->indexOf(column) >= 0; }
    QSqlQuery &query() { return m_query; }

private:
    // The columns of a result do not change from row to row: found on first use.
    const std::shared_ptr<const ColumnIndex> &index() const
    {
        if (!m_index)
            m_index = std::make_shared<const ColumnIndex>(m_query.record());
        return m_index;
    }
    QSqlQuery m_query;
    mutable std::shared_ptr<const ColumnIndex> m_index;
};

// Values to write into a row, by column name. The conversions to the column's stored kind happen
// on writing: empty text written to an amount or a moment stores NULL; text written to a text
// column stays text, so an empty value and NULL remain different.
class RowValues
{
public:
    struct Value
    {
        QVariant value;
        bool fromText = false;
    };

    RowValues &setText(const QString &column, const QString &value);
    RowValues &setInt(const QString &column, qint64 value);
    RowValues &setMoment(const QString &column, Moment value);
    RowValues &setMoment(const QString &column, std::optional<Moment> value);
    RowValues &setBlob(const QString &column, const QByteArray &value);
    RowValues &setNull(const QString &column);
    // A value as another database file stores it, unchanged (NULL stays NULL).
    RowValues &setStored(const QString &column, const QVariant &value) { return put(column, {value}); }
    // The same for a column not set yet, without looking for it: for copies that name each
    // column once.
    RowValues &addStored(const QString &column, const QVariant &value)
    {
        m_values.append({column, Value{value}});
        return *this;
    }
    void reserve(qsizetype columns) { m_values.reserve(columns); }

    bool isEmpty() const { return m_values.isEmpty(); }
    // Drops every value but keeps the room: a writer filling one row after another reuses it.
    void clear() { m_values.clear(); }
    const QList<std::pair<QString, Value>> &entries() const { return m_values; }
    // The value set for a column (names ignore case); null when none is set.
    const Value *find(const QString &column) const
    {
        for (const auto &entry : m_values) {
            if (entry.first.compare(column, Qt::CaseInsensitive) == 0)
                return &entry.second;
        }
        return nullptr;
    }

private:
    RowValues &put(const QString &column, Value value);
    QList<std::pair<QString, Value>> m_values;
};

enum class WriteResult { Ok, NoSuchRow, Failed };

// Filters of the address book that several windows set in place, as typed predicates.
struct AddressBookFilter
{
    bool itemsOnly = false;          // Type = '1'
    bool stickerVisibleOnly = false; // S_Visible = 'Y'
    bool withBirthdayOnly = false;   // Birthday is set
    std::optional<qint64> id;        // one record
    bool orderByTitle = false;
};
