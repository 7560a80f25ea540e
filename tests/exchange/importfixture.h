/*
 * Supplies import tests with a temporary database, a job that writes a set number of notes into
 * it, and a sink that keeps what the job reports. The code driving the job calls start() once and
 * then step() repeatedly with a record budget, until step() returns false. Failures are chosen
 * through the constructor, so a test can compare the job's counters, the reported rows and the
 * count from notes() with known numbers.
 */
#pragma once

// A temporary database and an import job that writes notes, for the import tests.

#include "data/database.h"
#include "data/schema.h"
#include "exchange/importprogress.h"

#include <QSqlQuery>
#include <QTemporaryDir>

struct ImportDb
{
    QTemporaryDir dir;
    Database db;

    bool open()
    {
        const QString path = dir.filePath(QStringLiteral("test.abx"));
        return createEmptyDatabase(path) && db.open(path, false).ok();
    }
    int notes()
    {
        QSqlQuery q = db.query();
        // A query that fails gives -1, which keeps it apart from an empty table's 0.
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Notes")) && q.next() ? q.value(0).toInt() : -1;
    }
};

// Writes `total` notes, one a record; every `failEvery`-th record fails without stopping the
// run; `breakAt` makes the whole run fail at that record.
class NoteJob : public ImportJob
{
public:
    NoteJob(Database &db, int total, int failEvery = 0, int breakAt = -1)
        : m_db(db), m_total(total), m_failEvery(failEvery), m_breakAt(breakAt)
    {
    }

    bool start(ImportProgress &progress) override
    {
        progress.setRange(0, m_total);
        return true;
    }
    bool step(int records, ImportProgress &progress) override
    {
        for (int n = 0; n < records && m_next < m_total; ++n, ++m_next) {
            // Tested before the record is touched, so the breaking record is neither written nor
            // counted: with breakAt 3, records 0 to 2 are done.
            if (m_next == m_breakAt) {
                m_error = QStringLiteral("broken");
                return false;
            }
            const QString title = QStringLiteral("Note %1").arg(m_next);
            // Counts from one while m_next counts from zero: failEvery 3 fails the notes numbered
            // 2, 5 and 8.
            const bool fails = m_failEvery > 0 && (m_next + 1) % m_failEvery == 0;
            if (!fails) {
                RowValues v;
                v.setText(QStringLiteral("Type"), QStringLiteral("1")).setText(QStringLiteral("Title"), title);
                if (!m_db.append(QStringLiteral("Notes"), v))
                    return false;
            }
            ++(fails ? m_failed : m_imported);
            progress.addStatus(title, !fails);
            progress.setPosition(m_next + 1);
        }
        // True asks for another step. False ends the run, and error() then tells a finished run
        // from a broken one.
        return m_next < m_total;
    }
    int importedCount() const override { return m_imported; }
    int failedCount() const override { return m_failed; }
    QString error() const override { return m_error; }
    QList<RecordKind> kindsWritten() const override { return {RecordKind::Note}; }
    void landed() override { ++landings; }

    int landings = 0;

private:
    Database &m_db;
    int m_total;
    int m_failEvery;
    // The default of -1 matches no record, as m_next starts at 0.
    int m_breakAt;
    int m_next = 0;
    int m_imported = 0;
    int m_failed = 0;
    QString m_error;
};

// Keeps what an importer reports.
struct RecordedProgress : ImportProgress
{
    int minimum = 0, maximum = 0, position = 0;
    QStringList rows;
    void setRange(int min, int max) override { minimum = min, maximum = max; }
    void setPosition(int p) override { position = p; }
    // One line per record, such as "Note 2 failed".
    void addStatus(const QString &what, bool imported) override { rows << what + (imported ? QStringLiteral(" ok") : QStringLiteral(" failed")); }
};
