#pragma once

#include "exchange/databaseexportwriter.h"

// Writes the chosen records into a new database file of the program. The file is made from the
// schema beside the target under a temporary name (owner-only), filled in one transaction and
// renamed over the target once whole: a failure leaves an old target as it was. Passwords go
// out as stored, with the open file's password marker, so they open with the writer's key.
class DatabaseFileExportWriter : public DatabaseExportWriter
{
public:
    Result write(Database &source, const ExportSelection &selection, const QString &target,
                 const std::function<void(int done, int total)> &progress) override;
};
