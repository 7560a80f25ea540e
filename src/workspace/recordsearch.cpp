#include "workspace/recordsearch.h"

#include "data/connection.h"
#include "data/database.h"
#include "data/shownline.h"
#include "data/valuepeek.h"
#include "richtext/storeddocument.h"

#include <QSqlError>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include <sqlite3.h>

RecordSearch::RecordSearch(Database &db, SearchRequest request) : m_db(db), m_request(std::move(request))
{
    // Case folding differs from the locale's lower case only where the locale has letters of
    // its own case pairs (the dotted and dotless i); elsewhere the folding compares in place.
    const QLocale::Language language = m_locale.language();
    m_localeFolding = language == QLocale::Turkish || language == QLocale::Azerbaijani;
    m_folded = m_locale.toLower(m_request.text);
    m_table = QLatin1String(recordTableName(m_request.kind));
    const bool appointments = m_request.kind == RecordKind::Appointment;
    m_titleColumn = appointments ? QStringLiteral("Task") : QStringLiteral("Title");
    m_descriptionColumn = m_request.kind == RecordKind::Note ? QStringLiteral("Notes") : QStringLiteral("Description");
    m_recordsOnly = !appointments;
    if (m_request.kind != RecordKind::Address)
        m_request.includeFields = false;
}

RecordSearch::~RecordSearch() = default;

bool RecordSearch::fail(const QString &error)
{
    m_error = error.isEmpty() ? QStringLiteral("The database could not be read.") : error;
    m_ended = true;
    return false;
}

bool RecordSearch::start()
{
    m_hits.clear();
    m_examined = 0;
    m_lastId = std::numeric_limits<qint64>::min();
    m_ended = false;
    m_error.clear();
    // An empty text finds nothing: the window refuses it before searching.
    if (m_request.text.isEmpty()) {
        m_ended = true;
        return true;
    }
    QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(m_table);
    QVariantList values;
    if (m_recordsOnly) {
        sql += QStringLiteral(" WHERE Type = ?");
        values << QStringLiteral("1");
    }
    Cursor count = m_db.select(sql, values);
    if (!count.isValid() || !count.next())
        return fail(count.isValid() ? count.errorText() : m_db.lastError());
    m_total = int(count.query().value(0).toLongLong());
    m_fieldHits.clear();
    if (m_request.includeFields && !matchFields())
        return false;
    return true;
}

bool RecordSearch::matchFields()
{
    // SQLite's own statement, stepped once over the table: each field is matched as it is read,
    // and only the owners holding the text are kept.
    sqlite3 *handle = m_db.isOpen() ? sqliteHandleOf(m_db.connection()) : nullptr;
    if (!handle)
        return fail(QStringLiteral("The database is not open."));
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT OwnerID, FieldName, Contents FROM AddressBookFields", -1, &statement,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalizer(statement, sqlite3_finalize);
    // Field names and contents are one line each: the part a list shows is searched.
    const auto text = [statement](int column) {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return data ? shownLineOfUtf8(QByteArrayView(data, sqlite3_column_bytes(statement, column))) : QString();
    };
    QByteArray owner;
    std::optional<qint64> ownerId;
    bool first = true;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *ownerText = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        const int ownerSize = sqlite3_column_bytes(statement, 0);
        if (first || ownerSize != owner.size()
            || (ownerSize > 0 && std::memcmp(ownerText, owner.constData(), size_t(ownerSize)) != 0)) {
            first = false;
            owner = QByteArray(ownerText, ownerSize);
            // OwnerID holds the record's ID as its own text ("7", never " 7" or "07").
            const QString id = QString::fromUtf8(owner);
            bool ok = false;
            const qint64 value = id.toLongLong(&ok);
            ownerId = ok && QString::number(value) == id ? std::optional<qint64>(value) : std::nullopt;
        }
        if (!ownerId || m_fieldHits.contains(*ownerId))
            continue;
        if (matches(text(1)) || matches(text(2)))
            m_fieldHits.insert(*ownerId);
    }
    if (step != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    return true;
}

bool RecordSearch::matches(const QString &text) const
{
    if (m_request.caseSensitive)
        return text.contains(m_request.text);
    if (!m_localeFolding)
        return text.contains(m_request.text, Qt::CaseInsensitive);
    return m_locale.toLower(text).contains(m_folded);
}

bool RecordSearch::storedTitleMatches(qint64 id, bool text, bool *hit, QString *shown)
{
    if (!m_titlePeek)
        m_titlePeek = std::make_unique<ValuePeek>(m_db, recordTableName(m_request.kind), m_titleColumn.toLatin1().constData());
    ValuePeek &peek = *m_titlePeek;
    *hit = false;
    if (!peek.seek(id, text))
        return true; // gone meanwhile
    // A title is one line: Find searches the part of it a list shows, and reads no more.
    const std::optional<QString> head = peek.head(ShownLineLength);
    if (!head)
        return false;
    *shown = *head;
    *hit = matches(*shown);
    return true;
}

QString RecordSearch::sliceStatement() const
{
    // The title is read through a peek, which reads only the part of it that is searched. The
    // statement gives its type and numbers.
    QString sql = QStringLiteral("SELECT ID, CASE typeof(\"%1\") WHEN 'text' THEN 1 WHEN 'blob' THEN 2 ELSE 0 END, "
                                 "CASE WHEN typeof(\"%1\") IN ('integer', 'real') THEN \"%1\" END")
                      .arg(m_titleColumn);
    if (m_request.includeDescription)
        sql += QStringLiteral(", \"%1\"").arg(m_descriptionColumn);
    sql += QStringLiteral(" FROM \"%1\" WHERE ID > ?").arg(m_table);
    // The unary plus keeps SQLite off the Type/Title index: through it every slice would sort
    // all records of the kind by ID, where the ID range alone reads just the slice's rows.
    if (m_recordsOnly)
        sql += QStringLiteral(" AND +Type = ?");
    sql += QStringLiteral(" ORDER BY ID LIMIT ?");
    return sql;
}

bool RecordSearch::step(int rows)
{
    if (m_ended)
        return false;
    const bool descriptions = m_request.includeDescription;
    const int limit = qMax(1, rows);
    if (!m_prepared) {
        // Prepared once: each slice only binds where it goes on.
        m_query = m_db.query();
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sliceStatement()))
            return fail(m_query.lastError().text());
        m_prepared = true;
    }
    QSqlQuery &q = m_query;
    int at = 0;
    q.bindValue(at++, m_lastId);
    if (m_recordsOnly)
        q.bindValue(at++, QStringLiteral("1"));
    q.bindValue(at, limit);
    if (!q.exec())
        return fail(q.lastError().text());
    int read = 0;
    while (q.next()) {
        ++read;
        const qint64 id = q.value(0).toLongLong();
        m_lastId = id;
        ++m_examined;
        const int titleType = q.value(1).toInt(); // 1 text, 2 blob
        QString title;
        bool hit = false;
        if (titleType != 0) {
            if (!storedTitleMatches(id, titleType == 1, &hit, &title)) {
                m_titlePeek->close();
                q.finish();
                return fail(QString());
            }
        } else {
            title = shownLine(q.value(2).toString());
            hit = matches(title);
        }
        if (!hit && descriptions) {
            const QByteArray stored = q.value(3).toByteArray();
            hit = !stored.isEmpty() && matches(RichText::plainTextOfStored(stored));
        }
        if (!hit && m_request.includeFields)
            hit = m_fieldHits.contains(id);
        if (hit)
            m_hits.append({id, shownLine(title)});
    }
    const bool error = q.lastError().isValid();
    const QString errorText = q.lastError().text();
    // Nothing stays open between slices.
    q.finish();
    if (m_titlePeek)
        m_titlePeek->close();
    if (error)
        return fail(errorText);
    if (read < limit)
        m_ended = true;
    return !m_ended;
}

bool RecordSearch::run(Database &db, const SearchRequest &request, QList<SearchHit> *hits, QString *error)
{
    RecordSearch search(db, request);
    if (search.start()) {
        while (search.step(1000)) {
        }
    }
    if (hits)
        *hits = search.hits();
    if (error)
        *error = search.error();
    return !search.failed();
}
