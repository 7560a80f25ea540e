#include "data/valuepeek.h"

#include "data/connection.h"
#include "data/database.h"
#include "data/shownline.h"

#include <QSqlQuery>
#include <QStringDecoder>

#include <sqlite3.h>

ValuePeek::ValuePeek(Database &db, const char *table, const char *column)
    : m_db(db), m_table(table), m_column(column)
{
}

ValuePeek::~ValuePeek()
{
    if (m_blob)
        sqlite3_blob_close(m_blob);
}

void ValuePeek::close()
{
    if (m_blob)
        sqlite3_blob_close(m_blob);
    m_blob = nullptr;
    m_handle = nullptr;
    m_size = 0;
}

bool ValuePeek::seek(qint64 id, bool text)
{
    m_size = 0;
    m_text = false;
    // Looked up once: the connection's handle stays until close().
    if (!m_handle)
        m_handle = sqliteHandleOf(m_db.connection());
    sqlite3 *handle = m_handle;
    if (!handle)
        return false;
    if (!m_encodingKnown) {
        QSqlQuery q = m_db.query();
        if (q.exec(QStringLiteral("PRAGMA encoding")) && q.next()) {
            const QString name = q.value(0).toString();
            m_encoding = name == QLatin1String("UTF-16le") ? 16 : name == QLatin1String("UTF-16be") ? -16 : 8;
        }
        m_encodingKnown = true;
    }
    // A failed reopen leaves the handle aborted for good: it is opened afresh next time.
    int rc = m_blob ? sqlite3_blob_reopen(m_blob, id)
                    : sqlite3_blob_open(handle, "main", m_table.constData(), m_column.constData(), id, 0, &m_blob);
    if (rc != SQLITE_OK) {
        if (m_blob)
            sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        return false;
    }
    m_size = sqlite3_blob_bytes(m_blob);
    m_text = text;
    return true;
}

QByteArray ValuePeek::read(qint64 offset, qint64 length)
{
    if (!m_blob || offset < 0 || length <= 0 || offset >= m_size)
        return {};
    length = qMin(length, m_size - offset);
    QByteArray bytes(length, Qt::Uninitialized);
    if (sqlite3_blob_read(m_blob, bytes.data(), int(length), int(offset)) != SQLITE_OK)
        return {};
    return bytes;
}

std::optional<QString> ValuePeek::whole()
{
    if (m_size == 0)
        return QString();
    if (!m_blob)
        return std::nullopt;
    // One buffer for every row: most values are a few bytes.
    m_buffer.resize(m_size);
    if (sqlite3_blob_read(m_blob, m_buffer.data(), int(m_size), 0) != SQLITE_OK)
        return std::nullopt;
    if (decoding() == QStringConverter::Utf8)
        return QString::fromUtf8(m_buffer.constData(), m_size);
    return QStringDecoder(decoding()).decode(QByteArrayView(m_buffer.constData(), m_size));
}

QStringConverter::Encoding ValuePeek::decoding() const
{
    // A blob reads as UTF-8, as the driver's value does; text in the database's own encoding.
    if (!m_text || m_encoding == 8)
        return QStringConverter::Utf8;
    return m_encoding == 16 ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

std::optional<QString> ValuePeek::head(qsizetype maxChars)
{
    if (m_size == 0)
        return QString();
    if (!m_blob)
        return std::nullopt;
    // UTF-8 takes at most three bytes for each UTF-16 unit; UTF-16 two.
    const qint64 length = qMin(m_size, qint64(maxChars) * 3);
    m_buffer.resize(length);
    if (sqlite3_blob_read(m_blob, m_buffer.data(), int(length), 0) != SQLITE_OK)
        return std::nullopt;
    QString text;
    if (decoding() == QStringConverter::Utf8) {
        // A character cut at the end is dropped, not shown as a replacement mark.
        const qsizetype end = length < m_size ? wholeUtf8Length(m_buffer) : length;
        text = QString::fromUtf8(m_buffer.constData(), end);
    } else {
        text = QStringDecoder(decoding()).decode(QByteArrayView(m_buffer.constData(), length));
    }
    if (text.size() > maxChars) {
        qsizetype shown = maxChars;
        if (text.at(shown - 1).isHighSurrogate())
            --shown;
        text.truncate(shown);
    }
    return text;
}
