#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTextDocument>

#include <algorithm>

// Importers store thousands of plain descriptions; a document per row costs far more than the
// bytes. The formats are taken once from a document the editor's own path made, so the result
// cannot drift from saveDocument().

namespace RichText {

namespace {

struct PlainFormats
{
    qint64 version = storedVersion;
    // The formats as stored (CBOR maps).
    QByteArray run;       // the characters of a line
    QByteArray block;     // every paragraph
    QByteArray firstChar; // the first paragraph's own character format
    QByteArray otherChar; // that of every later paragraph
    QByteArray lists;    // the (empty) list table as stored
    QByteArray pictures; // the (empty) picture table as stored
    bool valid = false;
};

PlainFormats readFormats()
{
    PlainFormats f;
    QTextDocument document;
    setPlainTextDocument(&document, QStringLiteral("x\nx"));
    const QByteArray bytes = saveDocument(&document);
    const QCborArray all = QCborValue::fromCbor(bytes.mid(storedMagicSize)).toArray();
    if (all.size() != 6)
        return f;
    const QCborArray chars = all.at(1).toArray();
    const QCborArray blocks = all.at(2).toArray();
    const QCborArray body = all.at(4).toArray();
    if (body.size() != 2)
        return f;
    const QCborArray first = body.at(0).toArray();
    const QCborArray second = body.at(1).toArray();
    if (first.size() != 6 || second.size() != 6)
        return f;
    f.version = all.at(0).toInteger();
    f.run = chars.at(first.at(4).toInteger()).toCbor();
    f.block = blocks.at(first.at(1).toInteger()).toCbor();
    f.firstChar = chars.at(first.at(3).toInteger()).toCbor();
    f.otherChar = chars.at(second.at(3).toInteger()).toCbor();
    f.lists = all.at(3).toCbor();
    f.pictures = all.at(5).toCbor();
    f.valid = true;
    return f;
}

const PlainFormats &plainFormats()
{
    static const PlainFormats formats = readFormats();
    return formats;
}

bool isDroppedChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC;
}

// CBOR, written by hand for the few shapes used here (the encoding QCborStreamWriter gives them:
// the shortest head for every number and length).
void appendHead(QByteArray &out, quint8 major, quint64 value)
{
    const char type = char(major << 5);
    if (value < 24) {
        out.append(char(type | char(value)));
    } else if (value <= 0xff) {
        out.append(char(type | 24));
        out.append(char(value));
    } else if (value <= 0xffff) {
        out.append(char(type | 25));
        out.append(char(value >> 8)).append(char(value));
    } else if (value <= 0xffffffffu) {
        out.append(char(type | 26));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(value >> shift));
    } else {
        out.append(char(type | 27));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char(value >> shift));
    }
}

void appendInt(QByteArray &out, qint64 value)
{
    if (value >= 0)
        appendHead(out, 0, quint64(value));
    else
        appendHead(out, 1, quint64(-1 - value));
}

void appendText(QByteArray &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendHead(out, 3, quint64(utf8.size()));
    out += utf8;
}

constexpr char IndefiniteArray = char(0x9f);
constexpr char Break = char(0xff);

// A format table built in the order the formats are first used, as the document writer does.
class Table
{
public:
    int intern(const QByteArray &map)
    {
        const qsizetype at = m_maps.indexOf(map);
        if (at >= 0)
            return int(at);
        m_maps.append(map);
        return int(m_maps.size() - 1);
    }
    void write(QByteArray &out) const
    {
        appendHead(out, 4, quint64(m_maps.size()));
        for (const QByteArray &m : m_maps)
            out += m;
    }

private:
    QList<QByteArray> m_maps;
};

} // namespace

QByteArray storedPlainText(const QStringList &lines)
{
    // The paragraphs setPlainTextDocument() makes of the joined lines.
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.removeIf(isDroppedChar);
    // Paragraphs without a character are no content: saveDocument() stores nothing for them.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QLatin1Char('\n'); }))
        return {};
    const PlainFormats &f = plainFormats();
    if (!f.valid) {
        QTextDocument document;
        setPlainTextDocument(&document, text);
        return saveDocument(&document);
    }

    Table chars;
    Table blocks;
    QByteArray body;
    body.reserve(text.size() + 16);
    body.append(IndefiniteArray);
    qsizetype start = 0;
    bool first = true;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const QStringView paragraph = QStringView(text).mid(start, end - start);
        const int run = paragraph.isEmpty() ? -1 : chars.intern(f.run);
        const int block = blocks.intern(f.block);
        const int blockChar = chars.intern(first ? f.firstChar : f.otherChar);
        body.append(IndefiniteArray);
        appendInt(body, 0);
        appendInt(body, block);
        appendInt(body, -1);
        appendInt(body, blockChar);
        if (run >= 0) {
            appendInt(body, run);
            appendText(body, paragraph);
        }
        body.append(Break);
        first = false;
        start = end + 1;
    }
    body.append(Break);

    QByteArray out;
    out.reserve(storedMagicSize + 256 + body.size());
    out.append(storedMagic, storedMagicSize);
    appendHead(out, 4, 6);
    appendInt(out, f.version);
    chars.write(out);
    blocks.write(out);
    out += f.lists;
    out += body;
    out += f.pictures;
    return out;
}

} // namespace RichText
