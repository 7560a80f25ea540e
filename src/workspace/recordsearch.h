#pragma once

// Find: the records of one kind whose title, description or (address book) free fields hold a
// text. Titles and fields are one line each and are searched as far as a list shows them
// (ShownLineLength); descriptions whole. The search runs in slices, so a window can paint its progress between them; each slice
// reads the next rows after the last ID examined, so nothing stays open between slices and a
// change meanwhile cannot derail it. The text is only ever compared, never put into SQL.

#include "data/dataset.h"
#include "data/recordkind.h"

#include <QList>
#include <QSet>
#include <QLocale>
#include <QSqlQuery>
#include <QString>

#include <memory>

class Database;
class ValuePeek;

struct SearchRequest
{
    RecordKind kind = RecordKind::Appointment;
    QString text;
    bool caseSensitive = false;
    bool includeDescription = true;
    bool includeFields = true; // address book only
};

struct SearchHit
{
    qint64 id = 0;
    QString title;
    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

class RecordSearch
{
public:
    RecordSearch(Database &db, SearchRequest request);
    ~RecordSearch();

    // Counts the rows to examine (every appointment; the records, not the folders, of the
    // other kinds). False on a database failure.
    bool start();
    // Examines up to `rows` more rows in table order; false once the search has ended (every
    // row examined, or a failure).
    bool step(int rows);

    int total() const { return m_total; }
    int examined() const { return m_examined; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QList<SearchHit> &hits() const { return m_hits; }

    // The whole search at once; false on a failure (`error`).
    static bool run(Database &db, const SearchRequest &request, QList<SearchHit> *hits, QString *error = nullptr);

    // The statement of one slice: binds the last ID read, the record type (not for
    // appointments) and the number of rows.
    QString sliceStatement() const;

private:
    bool matches(const QString &text) const;
    // Matches the shown part of the row's title stored as text or blob; false when it cannot be read.
    bool storedTitleMatches(qint64 id, bool text, bool *hit, QString *shown);
    bool matchFields();
    bool fail(const QString &error);

    Database &m_db;
    SearchRequest m_request;
    QLocale m_locale;
    QString m_folded; // the text as compared without case
    bool m_localeFolding = false;
    QString m_table;
    QString m_titleColumn;
    QString m_descriptionColumn;
    bool m_recordsOnly = true;
    int m_total = 0;
    int m_examined = 0;
    qint64 m_lastId = 0;
    bool m_ended = false;
    bool m_prepared = false;
    QSqlQuery m_query;
    std::unique_ptr<ValuePeek> m_titlePeek;
    QString m_error;
    QList<SearchHit> m_hits;
    // The records whose free fields hold the text: every field is read and matched in one pass
    // when the search starts.
    QSet<qint64> m_fieldHits;
};
