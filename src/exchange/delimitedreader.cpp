#include "exchange/delimitedreader.h"

#include "data/datapacket.h"
#include "data/exportrules.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <cstring>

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

namespace {

// The UTF-16 units of UTF-8 text, as QString counts them: the cell limit is one of characters.
qsizetype utf16Units(const char *text, qsizetype size)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = uchar(text[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

DelimitedReader::DelimitedReader(QString path, QChar separator, DelimitedLimits limits)
    : m_path(std::move(path)), m_sep(separator.toLatin1()), m_limits(limits)
{
}

DelimitedReader DelimitedReader::fromText(QString text, QChar separator, DelimitedLimits limits)
{
    DelimitedReader reader(QString(), separator, limits);
    reader.m_bytes = text.toUtf8();
    reader.m_bytes.squeeze();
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
    // Valid UTF-8 is read as it stands; other text is converted, its bytes dropped first.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (!bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF")
        && QByteArrayView(bytes).sliced(bom ? 3 : 0).isValidUtf8()) {
        m_bytes = std::move(bytes);
        m_pos = bom ? 3 : 0;
    } else {
        QString text = decodeDelimitedBytes(bytes);
        bytes = QByteArray();
        m_bytes = text.toUtf8();
        text = QString();
        m_bytes.squeeze(); // the conversion keeps room for three bytes a character
    }
    return true;
}

void DelimitedReader::stop()
{
    if (m_status == DelimitedReadStatus::Reading)
        m_status = DelimitedReadStatus::Stopped;
}

bool DelimitedReader::malformed(Limit limit)
{
    m_status = DelimitedReadStatus::Malformed;
    m_exceeded = limit;
    return false;
}

bool DelimitedReader::readLine(const char **line, qsizetype *size)
{
    if (m_pos >= m_bytes.size())
        return false;
    // CR LF, LF and a lone CR (classic Mac files) all end a line. The next of each is kept, so a
    // file with only one kind is not searched again for the other at every line.
    const char *data = m_bytes.constData();
    const qsizetype total = m_bytes.size();
    const auto next = [&](char c, qsizetype *cached) {
        if (*cached < m_pos) {
            const auto *found = static_cast<const char *>(std::memchr(data + m_pos, c, size_t(total - m_pos)));
            *cached = found ? found - data : total;
        }
        return *cached;
    };
    const qsizetype lf = next('\n', &m_nextLf);
    const qsizetype cr = next('\r', &m_nextCr);
    const qsizetype end = std::min(lf, cr);
    *line = data + m_pos;
    *size = end - m_pos;
    m_pos = end >= total ? total : end + (cr + 1 == lf ? 2 : 1);
    ++m_lines;
    return true;
}

bool DelimitedReader::appendToField(const char *text, qsizetype size)
{
    m_fieldUnits += utf16Units(text, size);
    if (m_fieldUnits > m_limits.maxCellLength)
        return malformed(Limit::CellLength);
    m_field.append(text, size);
    return true;
}

bool DelimitedReader::addCell(const char *text, qsizetype size)
{
    if (m_rowCells >= m_limits.maxColumns)
        return malformed(Limit::Columns);
    if (size > m_limits.maxCellLength && utf16Units(text, size) > m_limits.maxCellLength)
        return malformed(Limit::CellLength);
    // The export's apostrophe before a formula character goes again.
    if (size >= 2 && text[0] == '\'') {
        qsizetype k = 1;
        while (k < size && text[k] == '\'')
            ++k;
        if (k < size && isFormulaLead(char16_t(uchar(text[k])))) {
            ++text;
            --size;
        }
    }
    if (m_headerLines < 0)
        m_header.append(cellFromUtf8(text, size));
    else
        m_table.appendCell(text, size);
    ++m_rowCells;
    return true;
}

bool DelimitedReader::splitLine(const char *t, qsizetype n)
{
    const QByteArray lineBreak = cellLineBreak().toLatin1();
    // Where the unquoted text from `from` ends: at the next separator or the line end.
    const auto fieldEnd = [&](qsizetype from) {
        const auto *sep = static_cast<const char *>(std::memchr(t + from, m_sep, size_t(n - from)));
        return sep ? sep - t : n;
    };
    qsizetype i = 0;
    while (i < n) {
        if (t[i] != '"') {
            const qsizetype end = fieldEnd(i);
            if (!addCell(t + i, end - i))
                return false;
            i = std::min(end + 1, n);
            continue;
        }
        // A quoted field: doubled quotes are one quote; a lone quote closes it before the
        // separator or at the line end, else it and the text up to the separator end the field.
        // The room of the last field is kept for the next, unless it was a large one.
        if (m_field.capacity() > (1 << 20))
            m_field = QByteArray();
        m_field.resize(0);
        m_fieldUnits = 0;
        const int firstLine = m_lines;
        qsizetype j = i + 1;
        qsizetype run = j; // start of the characters not yet copied into the field
        for (;;) {
            const auto *quote = j < n ? static_cast<const char *>(std::memchr(t + j, '"', size_t(n - j))) : nullptr;
            if (!quote) {
                // The field runs on over the line end; each empty line adds one more break.
                if (!appendToField(t + run, n - run) || !appendToField(lineBreak.constData(), lineBreak.size()))
                    return false;
                const char *next = nullptr;
                qsizetype size = 0;
                bool more = false;
                while (readLine(&next, &size)) {
                    if (size > 0) {
                        more = true;
                        break;
                    }
                    if (!appendToField(lineBreak.constData(), lineBreak.size()))
                        return false;
                }
                if (!more) {
                    // The file ended inside the field.
                    m_table.unclosedFieldLine = firstLine;
                    return addCell(m_field.constData(), m_field.size());
                }
                t = next;
                n = size;
                j = run = 0;
                continue;
            }
            j = quote - t;
            if (j + 1 < n && t[j + 1] == '"') {
                if (!appendToField(t + run, j + 1 - run))
                    return false;
                j += 2;
                run = j;
                continue;
            }
            if (!appendToField(t + run, j - run))
                return false;
            if (j + 1 == n || t[j + 1] == m_sep) {
                i = j + 2;
                break;
            }
            const qsizetype end = fieldEnd(j);
            if (!appendToField(t + j, end - j))
                return false;
            i = std::min(end + 1, n);
            break;
        }
        if (!addCell(m_field.constData(), m_field.size()))
            return false;
    }
    return true;
}

void DelimitedReader::endRow()
{
    m_columns = std::max(m_columns, m_rowCells);
    m_rowCells = 0;
    if (m_headerLines < 0)
        m_headerLines = m_lines;
    else
        m_table.endRow();
}

bool DelimitedReader::step(int lines)
{
    if (m_status != DelimitedReadStatus::Reading)
        return false;
    for (int n = 0; n < lines; ++n) {
        const char *line = nullptr;
        qsizetype size = 0;
        if (!readLine(&line, &size)) {
            finish();
            return false;
        }
        if (!splitLine(line, size))
            return false;
        endRow();
    }
    return true;
}

void DelimitedReader::finish()
{
    QStringList header = std::move(m_header);
    const int columns = std::max(1, m_columns);
    while (header.size() < columns)
        header.append(QString());
    fixHeaderNames(&header);
    m_table.header = std::move(header);
    m_table.linesBelowHeader = m_lines - std::max(0, m_headerLines);
    m_bytes = QByteArray();
    m_field = QByteArray();
    m_table.squeeze();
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
    QHash<QString, int> later; // the names of the columns not yet fixed, folded, with their counts
    for (const QString &name : *header)
        ++later[locale.toLower(isBlankName(name) ? QStringLiteral("Untitled") : name)];
    QSet<QString> taken; // the names given so far, folded
    for (QString &cell : *header) {
        const QString name = isBlankName(cell) ? QStringLiteral("Untitled") : cell;
        // Appending digits leaves the folding of the name as it is, so it is folded once.
        const QString foldedName = locale.toLower(name);
        if (--later[foldedName] == 0)
            later.remove(foldedName);
        QString candidate = name;
        QString foldedCandidate = foldedName;
        // The first column of a name keeps it; a number never takes a name a later column has.
        for (int k = 1; taken.contains(foldedCandidate) || (k > 1 && later.contains(foldedCandidate)); ++k) {
            candidate = name + QString::number(k);
            foldedCandidate = foldedName + QString::number(k);
        }
        taken.insert(foldedCandidate);
        cell = candidate;
    }
}
