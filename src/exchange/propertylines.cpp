#include "exchange/propertylines.h"

#include "exchange/delimitedreader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

bool isFoldStart(const QByteArray &line) { return !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t'); }

// A blank-led line that reads as a block's begin or end line is taken as that, not as a fold.
bool isBlockLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    if (t == "Begin : vcard")
        return true;
    const qsizetype colon = t.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray verb = t.left(colon).toUpper();
    if (verb != "BEGIN" && verb != "END")
        return false;
    for (qsizetype i = colon + 1; i < t.size(); ++i) {
        const char c = t.at(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return colon + 1 < t.size();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The first ":" that is not inside a double-quoted parameter value; -1 when none.
qsizetype valueColon(const QByteArray &line, qsizetype from = 0, bool *inQuotes = nullptr)
{
    bool quoted = inQuotes ? *inQuotes : false;
    for (qsizetype i = from; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '"')
            quoted = !quoted;
        else if (c == ':' && !quoted)
            return i;
    }
    if (inQuotes)
        *inQuotes = quoted;
    return -1;
}

bool isQuotedPrintable(const QList<QByteArray> &params)
{
    for (const QByteArray &p : params) {
        const QByteArray upper = p.trimmed().toUpper();
        if (upper == "QUOTED-PRINTABLE" || upper == "ENCODING=QUOTED-PRINTABLE")
            return true;
    }
    return false;
}

// ENCODING=B (vCard 3.0), ENCODING=BASE64 (iCalendar) or a bare BASE64 (vCard 2.1).
bool isBase64(const QList<QByteArray> &params)
{
    for (const QByteArray &p : params) {
        QByteArray upper = p.trimmed().toUpper();
        if (upper.startsWith("ENCODING=")) {
            upper = upper.mid(9);
            if (upper.size() >= 2 && upper.startsWith('"') && upper.endsWith('"'))
                upper = upper.mid(1, upper.size() - 2);
            if (upper == "B" || upper == "BASE64")
                return true;
        } else if (upper == "BASE64") {
            return true;
        }
    }
    return false;
}

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
           || c == '=';
}

// Whether `next`, a line not indented as a fold, continues the base64 value written so far as
// `text`. The older formats run the value to its blank line: every line but a property (one with
// a ":") is part of it. The later ones fold it, yet some writers leave its lines unindented: there
// only a line of base64 characters continues it, and none after the padding that ends it, so
// that a stray word is not taken into the value.
bool continuesBase64(const QByteArray &text, const QByteArray &next, bool escapes)
{
    const QByteArray t = next.trimmed();
    if (t.isEmpty() || isBlockLine(next) || t.contains(':'))
        return false;
    if (!escapes)
        return true;
    qsizetype end = text.size();
    while (end > 0 && quint8(text.at(end - 1)) <= 32)
        --end;
    if (end > 0 && text.at(end - 1) == '=')
        return false;
    return std::all_of(t.cbegin(), t.cend(), isBase64Character);
}

// The text a base64 value holds (blanks between its groups, as folds leave them, ignored);
// none when it is not base64 or decodes to bytes no text has.
std::optional<QByteArray> decodeBase64Text(const QByteArray &value)
{
    QByteArray compact;
    compact.reserve(value.size());
    for (const char c : value)
        if (c != ' ' && c != '\t')
            compact.append(c);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.contains('\0'))
        return std::nullopt;
    return decoded.decoded;
}

// Cuts decoded text at its line breaks: a break at the start gives an empty item, one at the end
// none.
void appendLines(QStringList &items, const QString &text)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype brk = pos;
        while (brk < n && text.at(brk) != u'\r' && text.at(brk) != u'\n')
            ++brk;
        items.append(text.mid(pos, brk - pos));
        if (brk >= n)
            break;
        pos = brk + ((text.at(brk) == u'\r' && brk + 1 < n && text.at(brk + 1) == u'\n') ? 2 : 1);
    }
}

QByteArray unescape(const QByteArray &text)
{
    if (!text.contains('\\'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text.at(++i);
            out.append(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray entryFileBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return decodeDelimitedBytes(bytes).toUtf8();
    return bytes;
}

EntryFileRefusal frameRefusal(const QByteArray &bytes)
{
    return looksLikeText(bytes) ? EntryFileRefusal::NoFrame : EntryFileRefusal::NotText;
}

} // namespace

QByteArray PropertyValue::param(const char *key) const
{
    const QByteArray prefix = QByteArray(key).toUpper() + '=';
    for (const QByteArray &p : params) {
        const QByteArray t = p.trimmed();
        if (t.size() >= prefix.size() && t.left(prefix.size()).toUpper() == prefix) {
            QByteArray v = t.mid(prefix.size());
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

PropertyLines::PropertyLines(const QByteArray &bytes) : m_bytes(bytes)
{
    qsizetype end = m_bytes.indexOf('\0');
    if (end < 0)
        end = m_bytes.size();
    const char *data = m_bytes.constData();
    qsizetype breaks = 1;
    for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, '\n', data + end - p))); ++p)
        ++breaks;
    m_spans.reserve(breaks);
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            m_spans.append(Span{start, i - start});
            i += (c == '\r' && i + 1 < end && data[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < end)
        m_spans.append(Span{start, end - start});
}

QList<QByteArray> PropertyLines::lines() const
{
    QList<QByteArray> out;
    out.reserve(m_spans.size());
    for (int i = 0; i < count(); ++i)
        out.append(line(i));
    return out;
}

std::optional<PropertyLines> PropertyLines::openEntryFile(const QByteArray &bytes, bool (*isBegin)(QByteArrayView),
                                                         bool (*isEnd)(QByteArrayView), EntryFileRefusal *refusal)
{
    if (bytes.size() > MaxBytes) {
        *refusal = EntryFileRefusal::TooLarge;
        return std::nullopt;
    }
    const QByteArray text = entryFileBytes(bytes);
    PropertyLines lines(text);
    lines.trimEmptyEnds();
    if (lines.count() == 0 || !isBegin(lines.trimmedView(0)) || !isEnd(lines.trimmedView(lines.count() - 1))) {
        *refusal = frameRefusal(text);
        return std::nullopt;
    }
    *refusal = EntryFileRefusal::None;
    return lines;
}

void PropertyLines::trimEmptyEnds()
{
    qsizetype first = 0;
    while (first < m_spans.size() && m_spans.at(first).size == 0)
        ++first;
    qsizetype last = m_spans.size();
    while (last > first && m_spans.at(last - 1).size == 0)
        --last;
    m_spans = m_spans.mid(first, last - first);
}

QByteArray PropertyLines::trimmed(int index) const
{
    return trimmedView(index).toByteArray();
}

QByteArrayView PropertyLines::trimmedView(int index) const
{
    const Span &span = m_spans.at(index);
    const char *line = m_bytes.constData() + span.start;
    qsizetype a = 0;
    qsizetype b = span.size;
    while (a < b && quint8(line[a]) <= 32)
        ++a;
    while (b > a && quint8(line[b - 1]) <= 32)
        --b;
    return QByteArrayView(line + a, b - a);
}

QByteArray PropertyLines::nameOf(const QByteArray &line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i) != ';' && line.at(i) != ':')
        ++i;
    return withoutGroup(line.left(i)).toUpper();
}

QByteArray PropertyLines::withoutGroup(const QByteArray &name)
{
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? name : name.mid(dot + 1);
}

int PropertyLines::lastLineOfBase64(int index, bool escapes) const
{
    // Only a line that says base64 itself is gathered: passing over the lines of other values
    // (a chain of quoted-printable soft breaks) line by line stays linear.
    const QByteArray first = line(index);
    const qsizetype colon = valueColon(first);
    if (colon < 0 || !isBase64(first.left(colon).split(';')))
        return index;
    PropertyValue p;
    const Gathered g = gather(index, escapes, p);
    return g.base64 ? g.last : index;
}

PropertyLines::Gathered PropertyLines::gather(int index, bool escapes, PropertyValue &p) const
{
    QByteArray text = line(index);
    int j = index;
    bool inQuotes = false;
    qsizetype colon = valueColon(text, 0, &inQuotes);
    bool qp = false;
    if (colon >= 0) {
        p.nameLine = text.left(colon);
        p.params = p.nameLine.split(';');
        qp = isQuotedPrintable(p.params);
    }
    while (j + 1 < count()) {
        const QByteArray next = line(j + 1);
        if (isBlockLine(next)) {
            break; // a damaged value does not swallow the end of its card or event
        } else if (qp && text.endsWith('=')) {
            // A soft line break: the next line is the value's continuation, whatever it begins with.
            text.chop(1);
            text += next;
        } else if (isFoldStart(next)) {
            const qsizetype from = text.size();
            text.append(next.constData() + 1, next.size() - 1);
            if (colon < 0) {
                colon = valueColon(text, from, &inQuotes);
                if (colon >= 0) {
                    p.nameLine = text.left(colon);
                    p.params = p.nameLine.split(';');
                    qp = isQuotedPrintable(p.params);
                }
            }
        } else {
            break;
        }
        ++j;
    }
    const bool base64 = colon >= 0 && isBase64(p.params);
    if (base64) {
        while (j + 1 < count() && continuesBase64(text, line(j + 1), escapes))
            text += line(++j);
    }
    return {text, colon, qp, base64, j};
}

PropertyValue PropertyLines::read(int index, int *last, bool escapes) const
{
    PropertyValue p;
    const Gathered g = gather(index, escapes, p);
    const QByteArray &text = g.text;
    const qsizetype colon = g.colon;
    const bool base64 = g.base64;
    const bool qp = g.qp;
    *last = g.last;
    if (colon < 0) {
        p.name = nameOf(text);
        return p;
    }
    p.name = p.params.isEmpty() ? QByteArray() : withoutGroup(p.params.takeFirst()).toUpper();
    p.hasValue = true;
    if (base64) {
        const std::optional<QByteArray> decoded = decodeBase64Text(text.mid(colon + 1));
        if (!decoded) {
            p.undecodable = true;
            return p;
        }
        // Escapes belong to text written in the line, not to bytes given in base64: the decoded
        // bytes are the text itself. The older formats split every value at ";"; the later ones
        // only their structured values, whose parts base64 cannot escape.
        static const QList<QByteArray> structured = {"N", "ADR", "ORG"};
        if (!escapes || structured.contains(p.name))
            p.items = splitPropertyValue(*decoded, false, p.param("CHARSET"), false);
        else
            appendLines(p.items, decodeCharset(*decoded, p.param("CHARSET")));
        return p;
    }
    p.items = splitPropertyValue(text.mid(colon + 1), qp, p.param("CHARSET"), escapes);
    return p;
}

QStringList splitPropertyValue(const QByteArray &value, bool quotedPrintable, const QByteArray &charset,
                               bool escapes)
{
    QStringList items;
    auto addComponent = [&](QByteArray component) {
        if (escapes)
            component = unescape(component);
        if (quotedPrintable)
            component = decodeQuotedPrintable(component);
        appendLines(items, decodeCharset(component, charset));
    };
    qsizetype pos = 0;
    const qsizetype n = value.size();
    while (pos < n) {
        qsizetype semi = pos;
        while (semi < n && value.at(semi) != ';') {
            if (escapes && value.at(semi) == '\\' && semi + 1 < n)
                ++semi;
            ++semi;
        }
        if (semi >= n) {
            addComponent(value.mid(pos));
            break;
        }
        if (semi == pos)
            items.append(QString());
        else
            addComponent(value.mid(pos, semi - pos));
        pos = semi + 1;
    }
    return items;
}

bool cutToLength(QString &text, qsizetype length)
{
    if (text.size() <= length)
        return false;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return true;
}

QByteArray decodeQuotedPrintable(const QByteArray &text)
{
    if (!text.contains('='))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '=' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 && hexValue(text.at(i + 2)) >= 0) {
            out.append(char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

QString decodeCharset(const QByteArray &bytes, const QByteArray &charset)
{
    bool ascii = true;
    for (char c : bytes) {
        if (quint8(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    if (!charset.isEmpty()) {
        const QByteArray name(charset.constData(), charset.size()); // terminated, as the decoder wants
        QStringDecoder named(name.constData(), QStringDecoder::Flag::Stateless);
        if (named.isValid())
            return named.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1252", QStringDecoder::Flag::Stateless);
    if (windows.isValid())
        return windows.decode(bytes);
    return QString::fromLatin1(bytes);
}
