#include "exchange/delimitedtable.h"

#include <QStringDecoder>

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

void DelimitedTable::appendCell(const char *utf8, qsizetype size)
{
    putLength(m_data, size);
    m_data.append(utf8, size);
}

void DelimitedTable::endRow()
{
    m_data.append('\0');
    if (++m_rows % MarkEvery == 0)
        m_marks.append(m_data.size());
}

void DelimitedTable::appendRow(const QStringList &cells)
{
    for (const QString &cell : cells) {
        const QByteArray utf8 = cell.toUtf8();
        appendCell(utf8.constData(), utf8.size());
    }
    endRow();
}

qsizetype DelimitedTable::rowStart(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    qsizetype at;
    int from;
    // From the last row looked up when no mark lies between: the importer asks row after row.
    if (m_lastRow >= 0 && row >= m_lastRow && row - row % MarkEvery <= m_lastRow) {
        at = m_lastStart;
        from = m_lastRow;
    } else {
        from = row - row % MarkEvery;
        at = from == 0 ? 0 : m_marks.at(from / MarkEvery - 1);
    }
    for (; from < row; ++from)
        at = skipRow(m_data, at);
    m_lastRow = row;
    m_lastStart = at;
    return at;
}

QString DelimitedTable::cell(int row, int column) const
{
    qsizetype at = rowStart(row);
    if (at < 0 || column < 0)
        return {};
    qsizetype size = 0;
    for (int c = 0; takeLength(m_data, at, &size); ++c, at += size) {
        if (c == column)
            return cellFromUtf8(m_data.constData() + at, size);
    }
    return {};
}

QStringList DelimitedTable::row(int row) const
{
    QStringList cells;
    qsizetype at = rowStart(row);
    if (at < 0)
        return cells;
    qsizetype size = 0;
    while (takeLength(m_data, at, &size)) {
        cells.append(cellFromUtf8(m_data.constData() + at, size));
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
