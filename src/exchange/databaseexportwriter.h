#pragma once

#include "exchange/exportselection.h"

#include <QString>

#include <functional>

class Database;

// The export to a new database file of the program (the format "Ambrell files (ABX)"): the chosen
// records copied into a fresh database at `target`, address-book records, passwords and notes at
// the top level, free fields re-linked to their records' new IDs.
//
// The export window hands every database export to the writer it was given. This default writes
// nothing and refuses with "Cannot create new database."; the database-file export replaces it.
// A writer must leave an existing target as it was when it fails, and write no record into any
// file but the fresh copy it made.
class DatabaseExportWriter
{
public:
    struct Result
    {
        bool ok = false;
        QString message; // shown in a warning box when not ok; already translated
    };

    virtual ~DatabaseExportWriter() = default;
    // Writes the records `selection` chooses from `source` to the file `target`. `progress` gets
    // (done, total) as records are copied; it may be empty.
    virtual Result write(Database &source, const ExportSelection &selection, const QString &target,
                         const std::function<void(int done, int total)> &progress);
};
