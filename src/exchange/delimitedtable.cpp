#include "exchange/delimitedtable.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

// A cell's length plus one, seven bits a byte, the low bits first; zero ends a row.
void putLength(QByteArray &out, qsizetype size)
{
    quint64 v = quint64(size) + 1;
    while (v >= 0x80) {
        out.append(char(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    out.append(char(v));
}

// Reads the mark at `at`: false at the end of a row (stepping over it), else the cell's size.
bool takeLength(const QByteArray &data, qsizetype &at, qsizetype *size)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const auto b = uchar(data.at(at++));
        v |= quint64(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
        shift += 7;
    }
    if (v == 0)
        return false;
    *size = qsizetype(v - 1);
    return true;
}

// Steps over one row starting at `at`.
qsizetype skipRow(const QByteArray &data, qsizetype at)
{
    qsizetype size = 0;
    while (takeLength(data, at, &size))
        at += size;
    return at;
}

} // namespace

DelimitedTable DelimitedTable::empty()
{
    DelimitedTable table;
    table.header = {QStringLiteral("Untitled")};
    table.endRow();
    return table;
}

DelimitedTable DelimitedTable::fromRows(QStringList header, const QList<QStringList> &rows)
{
    DelimitedTable table;
    table.header = std::move(header);
    for (const QStringList &row : rows)
        table.appendRow(row);
    return table;
}

DelimitedTable::Block &DelimitedTable::writeBlock()
{
    if (m_blocks.isEmpty() || m_blockFull) {
        Block block;
        // Blocks of one size, so the memory of blocks given back serves the next ones.
        block.data.reserve(BlockBytes);
        block.firstRow = m_rows;
        m_blocks.append(std::move(block));
        m_blockFull = false;
    }
    return m_blocks.last();
}

void DelimitedTable::closeBlock()
{
    Block &block = m_blocks.last();
    // A record larger than the room left made it grow: keep only what it holds.
    if (block.data.capacity() > BlockBytes)
        block.data.squeeze();
    block.marks.squeeze();
    m_blockFull = true;
}

void DelimitedTable::appendCell(const char *utf8, qsizetype size)
{
    Block &block = writeBlock();
    m_rowOpen = true;
    putLength(block.data, size);
    block.data.append(utf8, size);
}

void DelimitedTable::endRow()
{
    Block &block = writeBlock();
    block.data.append('\0');
    m_rowOpen = false;
    if ((++m_rows - block.firstRow) % MarkEvery == 0)
        block.marks.append(quint32(block.data.size()));
    if (block.data.size() >= BlockBytes * 3 / 4)
        closeBlock();
}

void DelimitedTable::appendRow(const QStringList &cells)
{
    for (const QString &cell : cells) {
        const QByteArray utf8 = cell.toUtf8();
        appendCell(utf8.constData(), utf8.size());
    }
    endRow();
}

void DelimitedTable::squeeze()
{
    if (m_blocks.isEmpty())
        return;
    m_blocks.last().data.squeeze();
    m_blocks.last().marks.squeeze();
    m_blocks.squeeze();
}

void DelimitedTable::releaseRowsBefore(int row)
{
    qsizetype drop = 0;
    // A block goes once the first row of the next one is reached; the last block stays while
    // rows may still be appended to it.
    while (drop + 1 < m_blocks.size() && m_blocks.at(drop + 1).firstRow <= row)
        ++drop;
    if (drop + 1 == m_blocks.size() && !m_rowOpen && row >= m_rows && m_rows > 0)
        ++drop;
    if (drop == 0)
        return;
    m_blocks.remove(0, drop);
    m_lastRow = -1;
    m_lastBlock = -1;
}

int DelimitedTable::firstHeldRow() const
{
    return m_blocks.isEmpty() ? m_rows : m_blocks.constFirst().firstRow;
}

qsizetype DelimitedTable::heldBytes() const
{
    qsizetype bytes = m_blocks.size() * qsizetype(sizeof(Block));
    for (const Block &block : m_blocks)
        bytes += block.data.capacity() + block.marks.capacity() * qsizetype(sizeof(quint32));
    return bytes;
}

qsizetype DelimitedTable::blockOf(int row) const
{
    if (row < 0 || row >= m_rows || m_blocks.isEmpty() || row < m_blocks.constFirst().firstRow)
        return -1;
    const auto after = std::upper_bound(m_blocks.cbegin(), m_blocks.cend(), row,
                                        [](int r, const Block &block) { return r < block.firstRow; });
    return (after - m_blocks.cbegin()) - 1;
}

bool DelimitedTable::rowStart(int row, qsizetype *blockIndex, qsizetype *at) const
{
    const qsizetype index = blockOf(row);
    if (index < 0)
        return false;
    const Block &block = m_blocks.at(index);
    const int inBlock = row - block.firstRow;
    qsizetype start;
    int from;
    // From the last row looked up when no mark lies between: the importer asks row after row.
    if (m_lastBlock == index && row >= m_lastRow && row - inBlock % MarkEvery <= m_lastRow) {
        start = m_lastStart;
        from = m_lastRow;
    } else {
        from = row - inBlock % MarkEvery;
        start = from == block.firstRow ? 0 : block.marks.at((from - block.firstRow) / MarkEvery - 1);
    }
    for (; from < row; ++from)
        start = skipRow(block.data, start);
    m_lastRow = row;
    m_lastBlock = index;
    m_lastStart = start;
    *blockIndex = index;
    *at = start;
    return true;
}

QString DelimitedTable::cell(int row, int column) const
{
    qsizetype index = 0, at = 0;
    if (column < 0 || !rowStart(row, &index, &at))
        return {};
    const QByteArray &data = m_blocks.at(index).data;
    qsizetype size = 0;
    for (int c = 0; takeLength(data, at, &size); ++c, at += size) {
        if (c == column)
            return cellFromUtf8(data.constData() + at, size);
    }
    return {};
}

QStringList DelimitedTable::row(int row) const
{
    QStringList cells;
    qsizetype index = 0, at = 0;
    if (!rowStart(row, &index, &at))
        return cells;
    const QByteArray &data = m_blocks.at(index).data;
    qsizetype size = 0;
    while (takeLength(data, at, &size)) {
        cells.append(cellFromUtf8(data.constData() + at, size));
        at += size;
    }
    return cells;
}

QString cellFromUtf8(const char *data, qsizetype size)
{
    if (size < 3 || std::memcmp(data, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(data, size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(data, size));
}
