#include "data/packedtable.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Cells of text and bytes: all ones is null; the top bit marks up to seven bytes held in the
// cell, their count in the next seven bits of the top byte; otherwise a block (high 24 bits) and
// an offset into it (low 40 bits) where the value's length stands before its bytes.
constexpr quint64 NullCell = ~quint64(0);
constexpr quint64 InCell = quint64(1) << 63;
constexpr int InCellBytes = 7;
constexpr qsizetype BlockBytes = 256 * 1024;

bool isBytes(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo:
    case FieldType::Binary:
    case FieldType::Graphic: return true;
    default: return false;
    }
}

bool isText(FieldType type) { return isBytes(type) && type != FieldType::Binary && type != FieldType::Graphic; }

// UTF-8 in the order of QString::compare (UTF-16 code units): byte order but for characters from
// U+E000 to U+FFFF, which follow the ones beyond U+FFFF (held as surrogates, U+D800 on).
int compareUtf8(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    if (i == common)
        return a.size() < b.size() ? -1 : (b.size() < a.size() ? 1 : 0);
    const auto x = uchar(a[i]), y = uchar(b[i]);
    // Where the characters start differently: a lead byte of 0xEE or 0xEF against one of 0xF0 on.
    const bool xHigh = x == 0xEE || x == 0xEF, yHigh = y == 0xEE || y == 0xEF;
    if ((xHigh && y >= 0xF0) || (yHigh && x >= 0xF0))
        return xHigh ? 1 : -1;
    return x < y ? -1 : 1;
}

template <typename T>
int order(T x, T y) { return x < y ? -1 : (y < x ? 1 : 0); }

} // namespace

struct PackedTable::Column
{
    FieldType type;
    std::deque<quint64> cells;  // grows without moving what it holds
    std::vector<bool> nulls;    // of number cells, which have no spare value for null
};

PackedTable::PackedTable(const QList<FieldDef> &fields)
{
    for (const FieldDef &field : fields)
        addField(field);
}

PackedTable::PackedTable() = default;
PackedTable::PackedTable(PackedTable &&) noexcept = default;
PackedTable &PackedTable::operator=(PackedTable &&) noexcept = default;
PackedTable::~PackedTable() = default;

int PackedTable::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PackedTable::addField(const FieldDef &field)
{
    m_fields.append(field);
    auto column = std::make_unique<Column>();
    column->type = field.type;
    column->cells.resize(size_t(m_rowCount), isBytes(field.type) ? NullCell : 0);
    if (!isBytes(field.type))
        column->nulls.assign(size_t(m_rowCount), true);
    m_columns.push_back(std::move(column));
}

QByteArrayView PackedTable::bytesOf(const quint64 &cell) const
{
    if (cell & InCell) {
        // The bytes lie in the cell's low seven bytes, lowest first.
        const auto size = qsizetype((cell >> 56) & 0x7F);
        static_assert(std::endian::native == std::endian::little);
        return QByteArrayView(reinterpret_cast<const char *>(&cell), size);
    }
    const QByteArray &block = m_blocks[size_t(cell >> 40)];
    const qsizetype at = qsizetype(cell & ((quint64(1) << 40) - 1));
    qint64 size = 0;
    std::memcpy(&size, block.constData() + at, sizeof size);
    return QByteArrayView(block.constData() + at + qsizetype(sizeof size), qsizetype(size));
}

quint64 PackedTable::packBytes(QByteArrayView bytes)
{
    if (bytes.size() <= InCellBytes) {
        quint64 cell = InCell | (quint64(bytes.size()) << 56);
        // An empty value may have no data pointer at all, which memcpy must not be given.
        if (!bytes.isEmpty())
            std::memcpy(&cell, bytes.data(), size_t(bytes.size()));
        return cell;
    }
    const qint64 size = bytes.size();
    const qsizetype need = qsizetype(sizeof size) + bytes.size();
    // A value larger than a block has one of its own, so blocks are never moved to grow.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < need) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(BlockBytes, need));
    }
    QByteArray &block = m_blocks.back();
    const quint64 cell = (quint64(m_blocks.size() - 1) << 40) | quint64(block.size());
    block.append(reinterpret_cast<const char *>(&size), sizeof size);
    block.append(bytes.data(), bytes.size());
    return cell;
}

void PackedTable::appendRow(const QVariantList &values)
{
    for (size_t f = 0; f < m_columns.size(); ++f) {
        Column &column = *m_columns[f];
        const QVariant &value = qsizetype(f) < values.size() ? values[qsizetype(f)] : QVariant();
        if (isBytes(column.type)) {
            if (value.isNull())
                column.cells.push_back(NullCell);
            else if (isText(column.type))
                column.cells.push_back(packBytes(value.toString().toUtf8()));
            else
                column.cells.push_back(packBytes(value.toByteArray()));
            continue;
        }
        column.nulls.push_back(value.isNull());
        quint64 cell = 0;
        if (!value.isNull()) {
            switch (column.type) {
            case FieldType::Boolean: cell = value.toBool(); break;
            case FieldType::Float:
            case FieldType::Currency: cell = std::bit_cast<quint64>(value.toDouble()); break;
            case FieldType::Date: cell = quint64(value.toDate().toJulianDay()); break;
            case FieldType::Time: cell = quint64(value.toTime().msecsSinceStartOfDay()); break;
            case FieldType::DateTime: cell = quint64(value.toDateTime().toMSecsSinceEpoch()); break;
            default: cell = quint64(value.toLongLong()); break;
            }
        }
        column.cells.push_back(cell);
    }
    ++m_rowCount;
}

QVariant PackedTable::value(int row, int field) const
{
    const Column &column = *m_columns[size_t(field)];
    const size_t at = size_t(stored(row));
    const quint64 cell = column.cells[at];
    if (isBytes(column.type)) {
        if (cell == NullCell)
            return QVariant();
        const QByteArrayView bytes = bytesOf(column.cells[at]);
        if (isText(column.type))
            return QString::fromUtf8(bytes);
        return bytes.toByteArray();
    }
    if (column.nulls[at])
        return QVariant();
    switch (column.type) {
    case FieldType::Boolean: return bool(cell);
    case FieldType::Float:
    case FieldType::Currency: return std::bit_cast<double>(cell);
    case FieldType::Date: return QDate::fromJulianDay(qint64(cell));
    case FieldType::Time: return QTime::fromMSecsSinceStartOfDay(int(cell));
    case FieldType::DateTime: return QDateTime::fromMSecsSinceEpoch(qint64(cell), Qt::UTC);
    default: return qint64(cell);
    }
}

int PackedTable::compare(const Column &column, int a, int b, Qt::CaseSensitivity cs) const
{
    const quint64 &x = column.cells[size_t(a)], &y = column.cells[size_t(b)];
    if (isBytes(column.type)) {
        if (x == NullCell || y == NullCell)
            return int(x != NullCell) - int(y != NullCell);
        if (!isText(column.type)) {
            const QByteArrayView p = bytesOf(x), q = bytesOf(y);
            const int c = std::memcmp(p.data(), q.data(), size_t(std::min(p.size(), q.size())));
            return c != 0 ? (c < 0 ? -1 : 1) : order(p.size(), q.size());
        }
        if (cs == Qt::CaseSensitive)
            return compareUtf8(bytesOf(x), bytesOf(y));
        const int c = QString::compare(QString::fromUtf8(bytesOf(x)), QString::fromUtf8(bytesOf(y)), cs);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const bool xNull = column.nulls[size_t(a)], yNull = column.nulls[size_t(b)];
    if (xNull || yNull)
        return int(!xNull) - int(!yNull);
    switch (column.type) {
    case FieldType::Boolean: return order(x, y);
    case FieldType::Float:
    case FieldType::Currency: return order(std::bit_cast<double>(x), std::bit_cast<double>(y));
    default: return order(qint64(x), qint64(y));
    }
}

void PackedTable::sort(const QList<SortKey> &keys)
{
    std::vector<int> rows(static_cast<size_t>(m_rowCount));
    for (size_t row = 0; row < rows.size(); ++row)
        rows[row] = stored(int(row));
    const auto less = [this, &keys](int a, int b) {
        for (const SortKey &k : keys) {
            const int c = compare(*m_columns[size_t(k.field)], a, b, k.caseSensitivity);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    };
    if (std::is_sorted(rows.cbegin(), rows.cend(), less))
        return;
    std::stable_sort(rows.begin(), rows.end(), less);
    m_order = std::move(rows);
}
