#pragma once

#include "exchange/delimitedtable.h"

#include <QByteArray>
#include <QString>

// Reads a delimited text file for the import: ",", ";" or Tab between fields, the first line the
// header, lines ended by CR LF, LF or a lone CR, double-quoted fields with doubled quotes and line
// breaks inside. Well-formed files
// read as RFC 4180 says. A quoted field closes at a lone quote that ends the line or stands before
// a separator; a lone quote followed by anything else ends the quoted part as spreadsheet
// programs read it: the quote and the rest up to the separator are text of the field, so one
// stray quote never runs a field over the following lines. A cell that begins with apostrophes
// followed by a character the export neutralises ("=", "+", "-", "@", Tab, a line break) loses
// its first apostrophe: the export's files read back as they were written.
//
// The bytes are decoded first: a UTF-16 byte-order mark picks UTF-16, else UTF-8 when valid
// (its byte-order mark dropped), else Windows-1252; the reader works on UTF-8 and keeps the
// records compact (DelimitedTable), so reading costs about twice the file's size. Limits keep a
// hostile file from taking the program down: the file size, the length of one cell and the
// number of columns.

enum class DelimitedReadStatus {
    Reading,   // not yet ended
    Done,      // the whole file was read
    TooLarge,  // refused by its size before reading
    Unreadable,// could not be opened or read
    Malformed, // a cell or a row beyond the limits
    Stopped,   // stopped by the caller
};

struct DelimitedLimits
{
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    qsizetype maxCellLength = 32 * 1024 * 1024; // the stored-document text limit
    int maxColumns = 2000;
};

// Bytes to text: a UTF-16 byte-order mark (either order) picks UTF-16, else decodeText().
QString decodeDelimitedBytes(const QByteArray &bytes);

// Whether the first bytes of a file read as text: no NUL (unless a UTF-16 byte-order mark says
// so) and hardly any other control byte. A picture or program named .csv does not.
bool looksLikeText(QByteArrayView bytes);

// The separator of the wizard's separator list: 0 ",", 1 ";", 2 Tab.
QChar delimitedSeparator(int index);

// Reads in slices, so that a window can stay alive and offer Cancel while a large file is read.
class DelimitedReader
{
public:
    DelimitedReader(QString path, QChar separator, DelimitedLimits limits = {});
    // Over text already decoded (tests, the fuzz target).
    static DelimitedReader fromText(QString text, QChar separator, DelimitedLimits limits = {});

    // Checks the size, reads and decodes the file. False on a refusal (status()).
    bool start();
    // Splits up to `lines` more lines (a quoted field running over lines counts as one); false
    // once reading has ended. The table gets its header fixed when the last line is read.
    bool step(int lines);
    void stop();

    DelimitedReadStatus status() const { return m_status; }
    // What made the file Malformed, and the line (from 1) where reading stopped.
    enum class Limit { None, CellLength, Columns };
    Limit exceeded() const { return m_exceeded; }
    int line() const { return m_lines; }
    const DelimitedLimits &limits() const { return m_limits; }
    // Bytes of the text examined so far, against the whole.
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_bytes.size(); }
    // Bytes the reader holds: the file's text and the records read so far.
    qsizetype heldBytes() const { return m_bytes.capacity() + m_field.capacity() + m_table.heldBytes(); }
    // Valid once the status is Done.
    const DelimitedTable &table() const { return m_table; }
    DelimitedTable takeTable() { return std::move(m_table); }

private:
    bool readLine(const char **line, qsizetype *size);
    bool splitLine(const char *line, qsizetype size);
    // Appends to the quoted field being read; false past the cell limit.
    bool appendToField(const char *text, qsizetype size);
    bool addCell(const char *text, qsizetype size);
    void endRow();
    void finish();
    bool malformed(Limit limit);

    QString m_path;
    char m_sep;
    DelimitedLimits m_limits;
    QByteArray m_bytes; // the file as UTF-8
    qsizetype m_pos = 0;
    qsizetype m_nextLf = -1, m_nextCr = -1; // the next line-end characters at or after m_pos
    bool m_textGiven = false;
    DelimitedReadStatus m_status = DelimitedReadStatus::Reading;
    Limit m_exceeded = Limit::None;
    QByteArray m_field;        // the quoted field being read
    qsizetype m_fieldUnits = 0; // its length in UTF-16 units, as the cell limit counts
    int m_rowCells = 0;
    int m_columns = 0;
    int m_lines = 0;
    int m_headerLines = -1; // lines the header took, once read
    QStringList m_header;
    DelimitedTable m_table;
};

// The whole file at once. `out` is the table on Done, the empty table otherwise.
DelimitedReadStatus readDelimitedFile(const QString &path, QChar separator, DelimitedTable *out,
                                      const DelimitedLimits &limits = {});

// The header fix: a blank name (only blanks and control characters) becomes "Untitled"; of names
// equal without regard to case (by the user's locale) the first keeps its name and each later one
// gets the smallest number k = 1, 2... that makes it unique, never a name a later column has:
// Name, Name -> Name, Name1; A, A, A1 -> A, A2, A1.
void fixHeaderNames(QStringList *header);
