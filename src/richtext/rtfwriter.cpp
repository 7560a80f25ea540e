#include "richtext/rtfwriter.h"

#include <QIODevice>
#include <QTextCursor>
#include <QTextDocument>

namespace RichText {

namespace {
QByteArray plainRtf(const QString &text)
{
    QByteArray out("{\\rtf1\\ansi\\deff0 ");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += '\\' + QByteArray(1, char(c.unicode()));
        else if (c == QChar::ParagraphSeparator || c == QLatin1Char('\n'))
            out += "\\par\n";
        else if (c.unicode() < 0x80)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(qint16(c.unicode())) + '?';
    }
    out += '}';
    return out;
}
} // namespace

QByteArray RtfWriter::toRtf(const QTextDocument &document)
{
    return plainRtf(document.toPlainText());
}

QByteArray RtfWriter::toRtf(const QTextCursor &selection)
{
    return plainRtf(selection.selectedText());
}

bool RtfWriter::write(const QTextDocument &document, QIODevice &out)
{
    const QByteArray rtf = toRtf(document);
    return out.write(rtf) == rtf.size();
}

bool RtfWriter::write(const QTextCursor &selection, QIODevice &out)
{
    const QByteArray rtf = toRtf(selection);
    return out.write(rtf) == rtf.size();
}

} // namespace RichText
