#pragma once

#include "exchange/delimitedtable.h"

#include <QByteArray>
#include <QString>

// Reads a delimited text file for the import: ",", ";" or Tab between fields, the first line the
// header, double-quoted fields with doubled quotes and line breaks inside. Well-formed files
// read as RFC 4180 says; a stray quote inside a quoted field is dropped and the field runs on
// until a quote that ends the line or stands before a separator closes it with an even count
// of quotes. The file is opened for reading only and never changed.
//
// The bytes are decoded first: a UTF-16 byte-order mark picks UTF-16, else UTF-8 when valid
// (its byte-order mark dropped), else Windows-1252. Limits keep a hostile file from taking the
// program down: the file size, the length of one cell and the number of columns.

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
    // Characters of the text examined so far, against the whole.
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_text.size(); }
    // Valid once the status is Done.
    const DelimitedTable &table() const { return m_table; }
    DelimitedTable takeTable() { return std::move(m_table); }

private:
    bool readLine(QStringView *line);
    bool splitLine(QStringView line, QStringList *row);
    bool appendToCell(QString *cell, QStringView text);
    void finish();

    QString m_path;
    QChar m_sep;
    DelimitedLimits m_limits;
    QString m_text;
    qsizetype m_pos = 0;
    bool m_textGiven = false;
    DelimitedReadStatus m_status = DelimitedReadStatus::Reading;
    QList<QStringList> m_rows;
    int m_columns = 0;
    DelimitedTable m_table;
};

// The whole file at once. `out` is the table on Done, the empty table otherwise.
DelimitedReadStatus readDelimitedFile(const QString &path, QChar separator, DelimitedTable *out,
                                      const DelimitedLimits &limits = {});

// The header fix: a blank name (only blanks and control characters) becomes "Untitled"; a name
// equal to another of the row without regard to case (by the user's locale) gets the smallest
// number k = 1, 2... that makes it unique. Columns are fixed left to right against the names as
// they stand, so of two equal names the left one is numbered: Name, Name -> Name1, Name.
void fixHeaderNames(QStringList *header);
