#pragma once

#include "data/database.h"
#include "exchange/importprogress.h"

#include <QString>

#include <memory>

class AppContext;
class Transaction;
struct DisarmTally;

// Runs one ImportJob inside one transaction: what it writes lands whole when the run finishes
// (or when the user keeps what was imported so far) and not at all when it is discarded or
// fails. The caller drives the slices and decides what a stop means.
class ImportRun
{
public:
    enum class State { Ready, Running, Ended, Landed, Discarded, Failed };

    ImportRun(Database &db, ImportJob &job, ImportProgress &progress);
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    // Opens the transaction and starts the job; false on a failure (rolled back, error()).
    bool begin();
    // One slice of up to `records`; false once the job has ended or failed.
    bool step(int records);
    // Commits what was written: at the end, or when the user keeps the records imported so
    // far. False when the commit failed (nothing landed, error()).
    bool land();
    // Rolls everything back.
    void discard();

    State state() const { return m_state; }
    bool isRunning() const { return m_state == State::Running; }
    int importedCount() const { return m_job.importedCount(); }
    int failedCount() const { return m_job.failedCount(); }
    // The reason of a failure, as the database or the job gave it (may be empty).
    const QString &error() const { return m_error; }

private:
    void fail(const QString &error);

    Database &m_db;
    ImportJob &m_job;
    ImportProgress &m_progress;
    std::unique_ptr<Transaction> m_transaction;
    State m_state = State::Ready;
    QString m_error;
};

// The user's words for a storage fault of the database (empty for none).
QString storageFaultText(Database::StorageFault fault);

// Tells the views what an import added: the lists of each kind, the reminder queues of
// appointments and address-book records, the selected day and the busy-day marks.
void announceImported(AppContext &context, const QList<RecordKind> &kinds);

// The end message's lines for what the import rules changed (past reminders given, alarm actions
// switched off), so the user can turn them on again in the editor; empty when nothing changed.
QString disarmedNotice(const DisarmTally &tally);
