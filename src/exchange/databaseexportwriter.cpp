/*
 * Refuses an export with a fixed message and touches neither source nor target; a derived writer
 * overrides this.
 */
#include "exchange/databaseexportwriter.h"

#include "shell/texts.h"

DatabaseExportWriter::Result DatabaseExportWriter::write(Database &, const ExportSelection &, const QString &,
                                                         const std::function<void(int, int)> &)
{
    return {false, uiText("Export error message 1", "Cannot create new database.")};
}
