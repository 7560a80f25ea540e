/*
 * Drives one import job through a single transaction and turns the result into messages and view
 * updates. begin() opens the transaction, step() is called until it returns false, and then land()
 * commits or discard() rolls back; m_state refuses begin(), step() and land() out of turn.
 * Failures on the way go through fail(), which rolls back, keeps the reason and tells the progress
 * page. The free functions word storage faults and import-rule changes, and signal the views about
 * the kinds written.
 */
#include "exchange/importrun.h"

#include "data/database.h"
#include "data/databasefaulttext.h"
#include "exchange/importdisarm.h"
#include "platform/filefaulttext.h"
#include "shell/appcontext.h"
#include "shell/texts.h"

ImportRun::ImportRun(Database &db, ImportJob &job, ImportProgress &progress)
    : m_db(db), m_job(job), m_progress(progress)
{
}

// land(), discard() and fail() leave m_transaction null, so this acts only on a run dropped
// midway. The progress page is not told here.
ImportRun::~ImportRun()
{
    // An unfinished run never lands by accident.
    if (m_transaction)
        m_transaction->rollback();
}

bool ImportRun::begin()
{
    // No path leads back to Ready, so a run object serves one import; a second call returns false
    // and leaves state and error as they were.
    if (m_state != State::Ready)
        return false;
    m_transaction = std::make_unique<Transaction>(m_db);
    if (!m_transaction->isActive()) {
        fail(m_db.lastError());
        return false;
    }
    m_state = State::Running;
    if (!m_job.start(m_progress)) {
        fail(m_job.error());
        return false;
    }
    return true;
}

// The empty text for None lets callers test the result and fall back to another source of the
// reason.
QString storageFaultText(Database::StorageFault fault)
{
    switch (fault) {
    case Database::StorageFault::None:
        break;
    case Database::StorageFault::DiskFull:
        return diskFullText();
    case Database::StorageFault::WriteError:
        return databaseWriteErrorText();
    case Database::StorageFault::TransactionLost:
        return uiText("Transaction lost message", "The database ended the import's transaction early.");
    }
    return {};
}

// The storage fault is looked at before the job's own answer, so a last slice that reports the end
// but hit a full disk becomes Failed, not Ended. Without a fault, an empty job error is what tells
// a normal end from a failed one.
bool ImportRun::step(int records)
{
    if (m_state != State::Running)
        return false;
    const bool more = m_job.step(records, m_progress);
    // A full disk or a file that cannot be written ends the run: SQLite may have rolled the
    // transaction back already, and the rows after it must not land on their own.
    if (const Database::StorageFault fault = m_db.storageFault(); fault != Database::StorageFault::None) {
        fail(storageFaultText(fault));
        return false;
    }
    if (more)
        return true;
    const QString error = m_job.error();
    if (!error.isEmpty())
        fail(error);
    else
        m_state = State::Ended;
    return false;
}

bool ImportRun::land()
{
    if ((m_state != State::Running && m_state != State::Ended) || !m_transaction)
        return false;
    // Only a run stopped midway can have something left open by a slice; a job that has ended
    // skips this. The reason is taken from the storage fault first, then the job, then the
    // database's last error, the most specific non-empty text winning.
    if (m_state == State::Running && !m_job.keepSoFar()) {
        const QString error = storageFaultText(m_db.storageFault());
        fail(!error.isEmpty() ? error : !m_job.error().isEmpty() ? m_job.error() : m_db.lastError());
        return false;
    }
    const bool committed = m_transaction->commit();
    m_transaction.reset();
    if (!committed) {
        const QString error = storageFaultText(m_db.storageFault());
        fail(error.isEmpty() ? m_db.lastError() : error);
        return false;
    }
    m_state = State::Landed;
    // Reached only after a successful commit, so rows are not called imported, and the job's
    // landed() hook does not run, for records that were lost.
    m_progress.settle(true);
    m_job.landed();
    return true;
}

void ImportRun::discard()
{
    if (m_transaction)
        m_transaction->rollback();
    m_transaction.reset();
    // A failed run stays Failed and keeps its error(), even when the caller discards it
    // afterwards.
    if (m_state != State::Failed)
        m_state = State::Discarded;
    m_progress.settle(false);
}

void ImportRun::fail(const QString &error)
{
    if (m_transaction)
        m_transaction->rollback();
    m_transaction.reset();
    m_error = error;
    m_state = State::Failed;
    m_progress.settle(false);
}

void announceImported(AppContext &context, const QList<RecordKind> &kinds)
{
    DataEvents &events = context.events();
    for (const RecordKind kind : kinds) {
        if (kind == RecordKind::Appointment) {
            // The marks are flagged dirty before the signals go out, so a directly connected slot
            // already finds them so.
            context.setMarksDirty(true);
            emit events.appointmentsChanged();
        }
        emit events.recordsAdded(kind);
        if (kind == RecordKind::Appointment || kind == RecordKind::Address)
            emit events.remindersChanged(kind);
    }
}

// Each count adds at most one line and zero adds none: 1 reminder and 3 actions give the singular
// text, a line break, then the plural text with "3" filled in.
QString disarmedNotice(const DisarmTally &tally)
{
    // One text for one and one for more: each language words its own singular.
    QStringList lines;
    if (tally.remindersGiven == 1)
        lines << uiText("Import reminder given message", "1 reminder already past arrived as given.");
    else if (tally.remindersGiven > 1)
        lines << fillPlaceholders(uiText("Import reminders given message",
                                         "<%n> reminders already past arrived as given."),
                                  {{QStringLiteral("<%n>"), QString::number(tally.remindersGiven)}});
    if (tally.actionsSwitchedOff == 1)
        lines << uiText("Import action off message",
                        "1 alarm action that opens files, starts programs or shuts down the computer arrived "
                        "switched off; turn it on again in the editor.");
    else if (tally.actionsSwitchedOff > 1)
        lines << fillPlaceholders(uiText("Import actions off message",
                                         "<%n> alarm actions that open files, start programs or shut down the "
                                         "computer arrived switched off; turn them on again in the editor."),
                                  {{QStringLiteral("<%n>"), QString::number(tally.actionsSwitchedOff)}});
    return lines.join(QLatin1Char('\n'));
}
