#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QHash>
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
    QCborMap run;        // the characters of a line
    QCborMap block;      // every paragraph
    QCborMap firstChar;  // the first paragraph's own character format
    QCborMap otherChar;  // that of every later paragraph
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
    f.run = chars.at(first.at(4).toInteger()).toMap();
    f.block = blocks.at(first.at(1).toInteger()).toMap();
    f.firstChar = chars.at(first.at(3).toInteger()).toMap();
    f.otherChar = chars.at(second.at(3).toInteger()).toMap();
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

class Table
{
public:
    int intern(const QCborMap &map)
    {
        const QByteArray key = QCborValue(map).toCbor();
        auto it = m_byBytes.constFind(key);
        if (it != m_byBytes.constEnd())
            return *it;
        m_maps.append(map);
        m_byBytes.insert(key, int(m_maps.size() - 1));
        return int(m_maps.size() - 1);
    }
    void write(QCborStreamWriter &w) const
    {
        w.startArray(quint64(m_maps.size()));
        for (const QCborMap &m : m_maps)
            QCborValue(m).toCbor(w);
        w.endArray();
    }

private:
    QList<QCborMap> m_maps;
    QHash<QByteArray, int> m_byBytes;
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
    {
        QCborStreamWriter w(&body);
        w.startArray();
        qsizetype start = 0;
        bool first = true;
        while (start <= text.size()) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = text.size();
            const QString paragraph = text.mid(start, end - start);
            const int run = paragraph.isEmpty() ? -1 : chars.intern(f.run);
            const int block = blocks.intern(f.block);
            const int blockChar = chars.intern(first ? f.firstChar : f.otherChar);
            w.startArray();
            w.append(0);
            w.append(block);
            w.append(-1);
            w.append(blockChar);
            if (run >= 0) {
                w.append(run);
                w.append(paragraph);
            }
            w.endArray();
            first = false;
            start = end + 1;
        }
        w.endArray();
    }

    QByteArray head;
    {
        QCborStreamWriter w(&head);
        w.startArray(6);
        w.append(f.version);
        chars.write(w);
        blocks.write(w);
    }
    QByteArray out;
    out.reserve(storedMagicSize + head.size() + f.lists.size() + body.size() + f.pictures.size());
    out.append(storedMagic, storedMagicSize);
    out += head;
    out += f.lists;
    out += body;
    out += f.pictures;
    return out;
}

} // namespace RichText
