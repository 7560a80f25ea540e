#pragma once

#include "data/datapacket.h"

#include <QList>
#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

// A table read from a data packet, held packed for large files: a cell is eight bytes, numbers,
// dates and moments unboxed in it, text as UTF-8 (short text in the cell itself, longer text in
// shared blocks). Values come back as DataTable holds them. Rows are only appended and sorted.
class PackedTable
{
public:
    PackedTable();
    explicit PackedTable(const QList<FieldDef> &fields);
    PackedTable(PackedTable &&) noexcept;
    PackedTable &operator=(PackedTable &&) noexcept;
    ~PackedTable();

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Field names match regardless of letter case; -1 when there is no such field.
    int fieldIndex(const QString &name) const;
    // A field whose values rows appended so far lack (null in each).
    void addField(const FieldDef &field);

    int rowCount() const { return int(m_rowCount); }
    // The value as DataTable would hold it: a null QVariant for null, else the field type's value.
    QVariant value(int row, int field) const;
    // `values` holds a value per field, as DataTable::appendRow takes it; missing ones are null.
    void appendRow(const QVariantList &values);

    // Stable sort by the keys in order, nulls first, comparing as DataTable::sort does.
    void sort(const QList<SortKey> &keys);

private:
    struct Column;
    int stored(int row) const { return m_order.empty() ? row : m_order[size_t(row)]; }
    QByteArrayView bytesOf(const quint64 &cell) const;
    quint64 packBytes(QByteArrayView bytes);
    int compare(const Column &column, int a, int b, Qt::CaseSensitivity cs) const;

    QList<FieldDef> m_fields;
    std::vector<std::unique_ptr<Column>> m_columns;
    qsizetype m_rowCount = 0;
    std::vector<int> m_order; // the stored row of each row once sorted; empty: as appended
    std::vector<QByteArray> m_blocks; // text and bytes of longer values
};
