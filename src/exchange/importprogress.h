#pragma once

#include "data/recordkind.h"

#include <QList>
#include <QString>

// The importing page as every importer sees it: the progress bar's range and position and the
// status grid, one row per record or per record kind ("what" and written or failed). A written
// row is only pending until the run's transaction settles: the page names it "Imported" once the
// records landed and "Failed" when they were rolled back, so a commit that fails never leaves
// rows called imported. The page repaints at its own pace, so an importer may report as often as
// it likes.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual void addStatus(const QString &what, bool imported) = 0;
    // The run's written rows landed (true) or were rolled back (false).
    virtual void settle(bool landed) { (void)landed; }
};

// One import, run in slices on the GUI thread inside one transaction (ImportRun): start() once,
// then step() until it returns false. Between slices the window stays alive and the user may
// stop the run, keeping or discarding what was written so far.
class ImportJob
{
public:
    virtual ~ImportJob() = default;
    // Looks at what there is to import and sets the progress range; false when the import cannot
    // run (error() says why).
    virtual bool start(ImportProgress &progress) = 0;
    // Imports up to `records` more; false once the import has ended (every record done, or a
    // failure of the whole run, then error() is set).
    virtual bool step(int records, ImportProgress &progress) = 0;

    // Records written so far, and records that could not be imported.
    virtual int importedCount() const = 0;
    virtual int failedCount() const = 0;
    // Why the run as a whole failed; empty when it did not.
    virtual QString error() const { return {}; }
    // The kinds the import writes into, for the refresh of the lists and reminder queues.
    virtual QList<RecordKind> kindsWritten() const = 0;
    // Runs before the run lands early (the user keeps the records imported so far): ends what
    // a slice left open so those records land too. False when that failed.
    virtual bool keepSoFar() { return true; }
    // Runs after the records landed (the transaction committed), e.g. to store a setting.
    virtual void landed() {}
    // Bytes of its source the job still holds; what it has written it may give back.
    virtual qsizetype sourceBytesHeld() const { return 0; }
    // What the end message adds once the records landed (e.g. what the import rules changed).
    virtual QString endNotice() const { return {}; }
};
