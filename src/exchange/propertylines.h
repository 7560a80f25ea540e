#pragma once

// The lines of a vCard or vCalendar file and the reading of one property from them. Shared by the
// card and calendar readers; QtCore only.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One property as read: its name (byte for byte), its parameters and its value split into items.
struct PropertyValue
{
    QByteArray name;            // before the first ";" or ":", without its group
    QByteArray nameLine;        // the unfolded line up to the first ":" outside quotes
    QList<QByteArray> params;   // as written, between the ";"s
    QStringList items;          // components, each cut at its line breaks
    bool hasValue = false;      // there was a ":"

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
};

// The bytes of a card or calendar file as the property reader takes them: a UTF-8 byte-order
// mark dropped; a UTF-16 file (with its mark) decoded as the delimited reader does, to UTF-8.
QByteArray entryFileBytes(const QByteArray &bytes);
// Why a file whose frame lines are wrong is refused: NotText when its start holds bytes no text
// file has, else NoFrame.
EntryFileRefusal frameRefusal(const QByteArray &bytes);

class PropertyLines
{
public:
    // Files larger than this are refused before reading.
    static constexpr qsizetype MaxBytes = 32 * 1024 * 1024;

    // The text ends at the first NUL; lines end at CR LF, a lone LF or a lone CR. The lines point
    // into the bytes, which the object keeps.
    explicit PropertyLines(const QByteArray &bytes);

    const QList<QByteArray> &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }

    // Removes empty lines at both ends (a line of blanks stays).
    void trimEmptyEnds();
    // The line without blanks and control characters at both ends.
    QByteArray trimmed(int index) const;
    QByteArrayView trimmedView(int index) const;

    // Reads the property that starts at `index`: folded lines (a leading blank or tab) are joined
    // to it, and a quoted-printable value also takes the lines after each soft break ("=" at the
    // end). `last` receives the last line used. `escapes`: backslash escapes of the later formats
    // (`\;` and `\,` do not split; `\n`, `\\` are unescaped).
    PropertyValue read(int index, int *last, bool escapes) const;
    // Only the name of the property at `index` (no value decoded): for skipping quickly.
    static QByteArray nameOf(const QByteArray &line);
    // A property name without its group ("item1.TEL" is a TEL, as address books write them).
    static QByteArray withoutGroup(const QByteArray &name);

private:
    QByteArray m_bytes;
    QList<QByteArray> m_lines;
};

// The Part-wise split of one value: ";" separates components (a leading ";" gives an empty item, a
// trailing one none), each component decoded (quoted-printable when asked, then the charset) and
// cut at its line breaks.
QStringList splitPropertyValue(const QByteArray &value, bool quotedPrintable, const QByteArray &charset,
                               bool escapes);

// Every "=XX" with two hex digits becomes its byte; anything else stays as written.
QByteArray decodeQuotedPrintable(const QByteArray &text);
// The text of bytes in a named charset; unknown or no charset: UTF-8 when the bytes are valid
// UTF-8, else Windows-1252.
QString decodeCharset(const QByteArray &bytes, const QByteArray &charset);
