#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

class Database;
struct sqlite3;
struct sqlite3_blob;

// Reads the stored text or blob of one column, row by row, through SQLite's incremental I/O:
// only the bytes asked for are read. A SELECT loads a value whole (a 50 MB title is 50 MB copied
// and converted for every list refill), while a peek at its first kilobytes costs what a short
// title costs. Rows whose value is NULL or a number hold nothing to peek at: the caller reads
// those through its statement (typeof() tells them apart without loading anything).
class ValuePeek
{
public:
    ValuePeek(Database &db, const char *table, const char *column);
    ~ValuePeek();
    ValuePeek(const ValuePeek &) = delete;
    ValuePeek &operator=(const ValuePeek &) = delete;

    // Moves to the row's value, stored as text (typeof() 'text') or as a blob; false when it
    // holds neither, or the row is gone.
    bool seek(qint64 id, bool text);
    // The stored size in bytes of the value sought last.
    qint64 size() const { return m_size; }
    bool isText() const { return m_text; }
    // Up to `length` bytes from `offset`; empty on a failure.
    QByteArray read(qint64 offset, qint64 length);
    // The value's first characters (at most `maxChars`), decoded as the statement would give it:
    // text in the database's encoding, a blob as UTF-8. Nullopt when the value cannot be read.
    std::optional<QString> head(qsizetype maxChars);
    // The whole value decoded at once (for values known to be small); nullopt on a read failure.
    std::optional<QString> whole();

    // Lets go of the row (a peek open between reads keeps the read transaction open) and of the
    // connection: the next seek looks it up again.
    void close();

    // How the value sought last decodes: text in the database's encoding, a blob as UTF-8 (as
    // the driver's value of a blob converts to a string).
    QStringConverter::Encoding decoding() const;

private:
    Database &m_db;
    QByteArray m_table;
    QByteArray m_column;
    QByteArray m_buffer;
    sqlite3 *m_handle = nullptr;
    sqlite3_blob *m_blob = nullptr;
    qint64 m_size = 0;
    bool m_text = false;
    int m_encoding = 8;
    bool m_encodingKnown = false;
};
