#pragma once

#include "exchange/delimitedtable.h"
#include "exchange/fieldmapping.h"
#include "exchange/importprogress.h"

#include <QString>
#include <QStringList>

#include <memory>

class Database;

// The hand-overs from the import wizard to the importers. The wizard asks one of these for a
// job, runs the job on its importing page (ImportRun: slices, one transaction, the stop
// question) and refreshes the views afterwards. The defaults build no job: they report NotRun,
// so the wizard runs before the importers exist.

// What a hand-over gives back.
struct ImportStart
{
    enum class Status {
        NotRun,  // no importer for this input
        Refused, // the importer's own checks failed; `message` says why (translated)
        Ready,   // `job` is ready to run
    };
    Status status = Status::NotRun;
    QString message;
    std::unique_ptr<ImportJob> job;
};

// What the delimited-text row writers read: the file as previewed and the field mapping.
struct DelimitedImportInput
{
    ImportKind kind = ImportKind::Appointments;
    DelimitedTable table;
    // Pair k: column sourceFieldNames[k] of the table goes into destination destFieldNames[k].
    QStringList sourceFieldNames;
    QStringList destFieldNames;
    // Address book: the marked source fields left unpaired, added to each record as they are.
    QStringList unpairedSources;
};

// Writes the previewed rows of a delimited text file as records of one kind.
class DelimitedRowWriter
{
public:
    virtual ~DelimitedRowWriter() = default;
    // The wizard has checked the mapping (FieldMapping::check) before it asks.
    virtual ImportStart prepare(Database &db, const DelimitedImportInput &input)
    {
        Q_UNUSED(db);
        Q_UNUSED(input);
        return {};
    }
};

// Imports the records of another database file of the program.
class DatabaseFileImporter
{
public:
    virtual ~DatabaseFileImporter() = default;
    // `sourceFile` exists; `openDatabasePath` is the database open now (an import into itself is
    // refused). Refused keeps the wizard on step 1 after showing the message.
    virtual ImportStart prepare(Database &db, const QString &sourceFile, const QString &openDatabasePath)
    {
        Q_UNUSED(db);
        Q_UNUSED(sourceFile);
        Q_UNUSED(openDatabasePath);
        return {};
    }
};

// Imports the data files of version 2 of the program from the folder of `groupFile`
// ("group.cds"). The job's landed() ends the start-up offer.
class Version2Importer
{
public:
    virtual ~Version2Importer() = default;
    // Starts reading the folder of `groupFile` off the GUI thread, so the window answers while a
    // large folder is read; false when this importer reads in prepare() instead. Once
    // readingDone(), prepare() takes what was read.
    virtual bool beginReading(const QString &groupFile)
    {
        Q_UNUSED(groupFile);
        return false;
    }
    virtual bool readingDone() const { return true; }
    // Drops a reading under way: its memory goes once the file being read is done.
    virtual void cancelReading() {}
    virtual ImportStart prepare(Database &db, const QString &groupFile)
    {
        Q_UNUSED(db);
        Q_UNUSED(groupFile);
        return {};
    }
};

// The importers of the run; each missing one is the do-nothing default.
struct Importers
{
    DelimitedRowWriter *delimited = nullptr;
    DatabaseFileImporter *databaseFile = nullptr;
    Version2Importer *version2 = nullptr;
};
