#include "exchange/delimitedreader.h"

#include "data/datapacket.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>

DelimitedTable DelimitedTable::empty()
{
    DelimitedTable table;
    table.header = {QStringLiteral("Untitled")};
    table.rows = {QStringList()};
    return table;
}

QString decodeDelimitedBytes(const QByteArray &bytes)
{
    const auto decodeUtf16 = [&bytes](QStringDecoder::Encoding encoding) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        return QString(decoder(QByteArrayView(bytes).sliced(2)));
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(QStringDecoder::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(QStringDecoder::Utf16BE);
    return decodeText(bytes);
}

bool looksLikeText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    const QByteArrayView start = bytes.first(std::min<qsizetype>(bytes.size(), 4096));
    qsizetype control = 0;
    for (const char c : start) {
        const quint8 u = quint8(c);
        if (u == 0)
            return false;
        // Tab, line and page breaks, and the end-of-file mark old editors leave, are text.
        if (u < 32 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && u != 0x1A && u != 0x1B)
            ++control;
    }
    return control * 20 <= start.size();
}

QChar delimitedSeparator(int index)
{
    switch (index) {
    case 1: return QLatin1Char(';');
    case 2: return QLatin1Char('\t');
    default: return QLatin1Char(',');
    }
}

DelimitedReader::DelimitedReader(QString path, QChar separator, DelimitedLimits limits)
    : m_path(std::move(path)), m_sep(separator), m_limits(limits)
{
}

DelimitedReader DelimitedReader::fromText(QString text, QChar separator, DelimitedLimits limits)
{
    DelimitedReader reader(QString(), separator, limits);
    reader.m_text = std::move(text);
    reader.m_textGiven = true;
    return reader;
}

bool DelimitedReader::start()
{
    if (m_textGiven)
        return true;
    const QFileInfo info(m_path);
    if (info.exists() && info.isFile() && info.size() > m_limits.maxFileBytes) {
        m_status = DelimitedReadStatus::TooLarge;
        return false;
    }
    QFile file(m_path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        m_status = DelimitedReadStatus::Unreadable;
        return false;
    }
    // The size may have changed since it was looked at: never read past the limit.
    QByteArray bytes;
    bytes.reserve(std::min(file.size(), m_limits.maxFileBytes) + 1);
    while (bytes.size() <= m_limits.maxFileBytes) {
        const QByteArray chunk = file.read(std::min<qint64>(m_limits.maxFileBytes + 1 - bytes.size(), 16 << 20));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (bytes.size() > m_limits.maxFileBytes) {
        m_status = DelimitedReadStatus::TooLarge;
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        m_status = DelimitedReadStatus::Unreadable;
        return false;
    }
    m_text = decodeDelimitedBytes(bytes);
    return true;
}

void DelimitedReader::stop()
{
    if (m_status == DelimitedReadStatus::Reading)
        m_status = DelimitedReadStatus::Stopped;
}

bool DelimitedReader::readLine(QStringView *line)
{
    if (m_pos >= m_text.size())
        return false;
    const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
    qsizetype stop = end < 0 ? m_text.size() : end;
    const qsizetype next = end < 0 ? m_text.size() : end + 1;
    if (end >= 0 && stop > m_pos && m_text.at(stop - 1) == QLatin1Char('\r'))
        --stop;
    *line = QStringView(m_text).mid(m_pos, stop - m_pos);
    m_pos = next;
    return true;
}

bool DelimitedReader::appendToCell(QString *cell, QStringView text)
{
    if (cell->size() + text.size() > m_limits.maxCellLength) {
        m_status = DelimitedReadStatus::Malformed;
        return false;
    }
    cell->append(text);
    return true;
}

bool DelimitedReader::splitLine(QStringView line, QStringList *row)
{
    const QChar quote = QLatin1Char('"');
    QStringView t = line;
    qsizetype i = 0;
    while (i < t.size()) {
        if (row->size() >= m_limits.maxColumns) {
            m_status = DelimitedReadStatus::Malformed;
            return false;
        }
        if (t.at(i) != quote) {
            const qsizetype sep = t.indexOf(m_sep, i);
            const qsizetype end = sep < 0 ? t.size() : sep;
            if (end - i > m_limits.maxCellLength) {
                m_status = DelimitedReadStatus::Malformed;
                return false;
            }
            row->append(t.mid(i, end - i).toString());
            i = sep < 0 ? t.size() : sep + 1;
            continue;
        }
        // A quoted field: q counts the quotes seen, the opening one included. A quote closes the
        // field only when the count is then even and the quote ends the line or stands before
        // the separator; any other lone quote is dropped.
        QString cell;
        int q = 1;
        qsizetype j = i + 1;
        qsizetype run = j; // start of the characters not yet copied into the cell
        bool ended = false;
        while (!ended) {
            if (j >= t.size()) {
                if (!appendToCell(&cell, t.mid(run, j - run)) || !appendToCell(&cell, cellLineBreak()))
                    return false;
                QStringView next;
                bool more = false;
                while (readLine(&next)) {
                    if (!next.isEmpty()) {
                        more = true;
                        break;
                    }
                    if (!appendToCell(&cell, cellLineBreak()))
                        return false;
                }
                if (!more) {
                    // The file ended inside the field.
                    row->append(cell);
                    return true;
                }
                t = next;
                j = run = 0;
                i = 0;
                continue;
            }
            if (t.at(j) != quote) {
                ++j;
                continue;
            }
            if (j + 1 < t.size() && t.at(j + 1) == quote) {
                if (!appendToCell(&cell, t.mid(run, j + 1 - run)))
                    return false;
                q += 2;
                j += 2;
                run = j;
                continue;
            }
            if (!appendToCell(&cell, t.mid(run, j - run)))
                return false;
            ++q;
            if (q % 2 == 0 && (j + 1 == t.size() || t.at(j + 1) == m_sep)) {
                ended = true;
                i = j + 2;
            } else {
                ++j;
                run = j;
            }
        }
        row->append(cell);
    }
    return true;
}

bool DelimitedReader::step(int lines)
{
    if (m_status != DelimitedReadStatus::Reading)
        return false;
    for (int n = 0; n < lines; ++n) {
        QStringView line;
        if (!readLine(&line)) {
            finish();
            return false;
        }
        QStringList row;
        if (!splitLine(line, &row))
            return false;
        m_columns = std::max(m_columns, int(row.size()));
        m_rows.append(std::move(row));
    }
    return true;
}

void DelimitedReader::finish()
{
    m_table = DelimitedTable();
    QStringList header = m_rows.isEmpty() ? QStringList() : m_rows.takeFirst();
    const int columns = std::max(1, m_columns);
    while (header.size() < columns)
        header.append(QString());
    fixHeaderNames(&header);
    m_table.header = std::move(header);
    m_table.rows = std::move(m_rows);
    if (m_table.rows.isEmpty())
        m_table.rows.append(QStringList());
    m_rows.clear();
    m_text.clear();
    m_status = DelimitedReadStatus::Done;
}

DelimitedReadStatus readDelimitedFile(const QString &path, QChar separator, DelimitedTable *out,
                                      const DelimitedLimits &limits)
{
    DelimitedReader reader(path, separator, limits);
    if (reader.start())
        while (reader.step(4096)) {
        }
    *out = reader.status() == DelimitedReadStatus::Done ? reader.takeTable() : DelimitedTable::empty();
    return reader.status();
}

namespace {

bool isBlankName(const QString &name)
{
    for (const QChar c : name)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            return false;
    return true;
}

} // namespace

void fixHeaderNames(QStringList *header)
{
    const QLocale locale;
    QHash<QString, int> present; // the names of the row as they stand, folded, with their counts
    for (const QString &name : *header)
        ++present[locale.toLower(name)];
    for (QString &cell : *header) {
        const QString name = isBlankName(cell) ? QStringLiteral("Untitled") : cell;
        const QString folded = locale.toLower(cell);
        if (--present[folded] == 0)
            present.remove(folded);
        // Appending digits leaves the folding of the name as it is, so it is folded once.
        const QString foldedName = locale.toLower(name);
        QString candidate = name;
        QString foldedCandidate = foldedName;
        for (int k = 1; present.contains(foldedCandidate); ++k) {
            candidate = name + QString::number(k);
            foldedCandidate = foldedName + QString::number(k);
        }
        ++present[foldedCandidate];
        cell = candidate;
    }
}
