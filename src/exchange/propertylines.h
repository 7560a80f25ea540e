#pragma once

// The lines of a vCard or vCalendar file and the reading of one property from them. Shared by the
// card and calendar readers; QtCore only.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One property as read: its name, its parameters and its value split into items.
struct PropertyValue
{
    QByteArray name;            // before the first ";" or ":", without its group, in upper case
    QByteArray nameLine;        // the unfolded line up to the first ":" outside quotes
    QList<QByteArray> params;   // as written, between the ";"s
    QStringList items;          // components, each cut at its line breaks
    bool hasValue = false;      // there was a ":"
    bool undecodable = false;   // a base64 value that does not decode: no items

    // The value of a parameter "KEY=value" (key compared without case); empty when absent.
    QByteArray param(const char *key) const;
};

// Why a card or calendar file gave nothing to open.
enum class EntryFileRefusal {
    None,
    TooLarge,      // over PropertyLines::MaxBytes
    NotText,       // binary bytes where the frame should be
    NoFrame,       // not framed as a card or calendar file
    NoEntry,       // framed, but no entry reads (a calendar of tasks only, events without a begin)
    TooManyFields, // a card beyond MaxCardFieldRows
    NoOccurrence,  // the events that read are series whose every occurrence is cancelled
};

class PropertyLines
{
public:
    // Files larger than this are refused before reading.
    static constexpr qsizetype MaxBytes = 32 * 1024 * 1024;

    // The text ends at the first NUL; lines end at CR LF, a lone LF or a lone CR. The lines point
    // into the bytes, which the object keeps.
    explicit PropertyLines(const QByteArray &bytes);

    // A line: a view into the kept bytes.
    QByteArray line(int index) const
    {
        const Span &s = m_spans.at(index);
        return QByteArray::fromRawData(m_bytes.constData() + s.start, s.size);
    }
    QList<QByteArray> lines() const;
    int count() const { return int(m_spans.size()); }

    // Removes empty lines at both ends (a line of blanks stays).
    void trimEmptyEnds();
    // The line without blanks and control characters at both ends.
    QByteArray trimmed(int index) const;
    QByteArrayView trimmedView(int index) const;

    // Reads the property that starts at `index`: folded lines (a leading blank or tab) are joined
    // to it, and a quoted-printable value also takes the lines after each soft break ("=" at the
    // end). A base64 value (ENCODING=B, ENCODING=BASE64, 2.1's bare BASE64) is decoded, its
    // decoded bytes never unescaped; one that does not decode gives no items and sets
    // `undecodable`. Its lines written without a fold's indent continue it up to a blank line or
    // the next property: without `escapes` every such line, with them only lines of base64
    // characters before its padding. `last` receives the last line used. `escapes`: backslash
    // escapes of the later formats (`\;` and `\,` do not split; `\n`, `\\` are unescaped).
    PropertyValue read(int index, int *last, bool escapes) const;
    // The last line of the base64 value that starts at `index`, as read() takes its lines, or
    // `index` when the property there is not base64: a reader passes over a value it does not read
    // (a photo) whole, its lines unindented or not, and never takes one of them for a property.
    int lastLineOfBase64(int index, bool escapes) const;
    // Only the name of the property at `index` (no value decoded), without its group and in
    // upper case, as property names ignore case: for skipping quickly.
    static QByteArray nameOf(const QByteArray &line);
    // A property name without its group ("item1.TEL" is a TEL, as address books write them).
    static QByteArray withoutGroup(const QByteArray &name);

    // A card or calendar file as its reader takes it, when it is not too large and its first and
    // last lines (trimmed) are the frame lines `isBegin` and `isEnd` accept; otherwise none, and
    // *refusal says why (NotText when the start holds bytes no text file has). A UTF-8 byte-order
    // mark is dropped and a UTF-16 file (with its mark) decoded as the delimited reader does;
    // empty lines at both ends are removed.
    static std::optional<PropertyLines> openEntryFile(const QByteArray &bytes, bool (*isBegin)(QByteArrayView),
                                                      bool (*isEnd)(QByteArrayView), EntryFileRefusal *refusal);

private:
    // Where each line lies in the bytes: a file of a million lines costs no object per line.
    struct Span
    {
        qsizetype start = 0;
        qsizetype size = 0;
    };
    // The lines of the property at `index` joined as read() takes them; its name and parameters go
    // to `p`.
    struct Gathered
    {
        QByteArray text;
        qsizetype colon = -1; // of the value, in `text`; -1: none
        bool qp = false;
        bool base64 = false;
        int last = 0;
    };
    Gathered gather(int index, bool escapes, PropertyValue &p) const;

    QByteArray m_bytes;
    QList<Span> m_spans;
};

// The Part-wise split of one value: ";" separates components (a leading ";" gives an empty item, a
// trailing one none), each component decoded (quoted-printable when asked, then the charset) and
// cut at its line breaks.
QStringList splitPropertyValue(const QByteArray &value, bool quotedPrintable, const QByteArray &charset,
                               bool escapes);

// Cuts `text` to `length` characters, never between the halves of a surrogate pair; true when it
// was longer. The readers cut a value to what its editor field holds and say so as they read.
bool cutToLength(QString &text, qsizetype length);

// Every "=XX" with two hex digits becomes its byte; anything else stays as written.
QByteArray decodeQuotedPrintable(const QByteArray &text);
// The text of bytes in a named charset; unknown or no charset: UTF-8 when the bytes are valid
// UTF-8, else Windows-1252.
QString decodeCharset(const QByteArray &bytes, const QByteArray &charset);
