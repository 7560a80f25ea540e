/*
 * Turns text into forms that export formats can carry without taking its characters as their own
 * syntax, and writes finished bytes to a file. For a vCard line, the values are escaped first and
 * the assembled line is folded last, since folding inserts line breaks and must count the octets
 * that escaping added.
 */
#include "data/exportrules.h"

#include "data/internallink.h"
#include "platform/atomicfile.h"
#include "platform/filefaulttext.h"

#include <QUrl>

// Gives nothing for a target that is empty, internal, not parsable or of a scheme outside the five
// listed; a bare "page.html" has no scheme and is dropped too.
std::optional<QString> exportLinkTarget(const QString &target)
{
    const QString trimmed = target.trimmed();
    if (trimmed.isEmpty() || InternalLink::isInternal(trimmed))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")
        && scheme != QLatin1String("mailto") && scheme != QLatin1String("file"))
        return std::nullopt;
    QString encoded = url.toString(QUrl::FullyEncoded);
    // Characters QUrl leaves as they are in some parts but which a file format takes as its own.
    QString out;
    out.reserve(encoded.size());
    for (QChar c : encoded) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("%22"); break;
        case '\'': out += QLatin1String("%27"); break;
        case '<': out += QLatin1String("%3C"); break;
        case '>': out += QLatin1String("%3E"); break;
        case '\\': out += QLatin1String("%5C"); break;
        case '{': out += QLatin1String("%7B"); break;
        case '}': out += QLatin1String("%7D"); break;
        case '`': out += QLatin1String("%60"); break;
        default:
            // The code is padded to two hex digits in upper case: a tab (9) becomes %09, a line
            // feed (10) becomes %0A.
            if (c.isSpace() || c.unicode() < 0x20)
                out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    return out;
}

QString normalizeLineBreaks(const QString &text, const QString &lineBreak)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // "\r\n" gives one break, while "\n\n" gives two because its characters are equal.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // A pair of different break characters is one break.
            if (i + 1 < n && (text.at(i + 1) == QLatin1Char('\r') || text.at(i + 1) == QLatin1Char('\n'))
                && text.at(i + 1) != c)
                ++i;
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

QString neutralizeFormulaCell(const QString &text)
{
    // Apostrophes already in front count as part of the text: "'=1" goes out as "''=1", so a
    // reader that drops the one apostrophe gets every value back as it was.
    qsizetype k = 0;
    while (k < text.size() && text.at(k) == QLatin1Char('\''))
        ++k;
    // Empty text, or text of apostrophes alone, leaves no character to test, and at(k) below would
    // be out of range.
    if (k == text.size())
        return text;
    return isFormulaLead(text.at(k).unicode()) ? QLatin1Char('\'') + text : text;
}

QString repeatColumnName(const QString &name, int number)
{
    // Number 2 of "Phone" gives "Phone 2"; 1 or less keeps the plain name.
    return number <= 1 ? name : name + QLatin1Char(' ') + QString::number(number);
}

QString escapeVCardText(const QString &text)
{
    // Reducing the breaks first means no carriage return survives, and "\r\n" comes out as one
    // escaped break, not two.
    const QString lines = normalizeLineBreaks(text, QStringLiteral("\n"));
    QString out;
    out.reserve(lines.size());
    for (QChar c : lines) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case ',': out += QLatin1String("\\,"); break;
        case ';': out += QLatin1String("\\;"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c;
        }
    }
    return out;
}

QByteArray foldVCardLine(const QString &line)
{
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 70 * 3 + 2);
    int lineOctets = 0;
    qsizetype i = 0;
    while (i < utf8.size()) {
        // The octets of one character: a lead byte and its continuation bytes.
        qsizetype end = i + 1;
        while (end < utf8.size() && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            ++end;
        const int size = int(end - i);
        // A character that does not fit moves whole to the next line: after 74 octets, a two-octet
        // one would make 76. The space that opens the continuation counts, so lineOctets restarts
        // at 1 and 74 octets remain.
        if (lineOctets + size > 75) {
            out += "\r\n ";
            lineOctets = 1;
        }
        out.append(utf8.constData() + i, size);
        lineOctets += size;
        i = end;
    }
    out += "\r\n";
    return out;
}

bool saveUserFile(const QString &path, const QByteArray &bytes, QString *error)
{
    AtomicFile file(path);
    // Each step runs only when the one before succeeded, so commit is not reached after a failed
    // write.
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = fileFaultText(file.fault(), file.errorString());
    return false;
}
