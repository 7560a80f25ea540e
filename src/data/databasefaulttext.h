#pragma once

#include <QString>

// Why the database refused a change or a file could not be read as one, in the user's words:
// from SQLite's text for its result code ("database or disk is full", "database is locked", ...),
// which the driver's error text carries. Empty when none of them is there.
QString databaseCauseText(const QString &technical);

// "The change could not be saved to the database." with the cause in the user's words when
// known, what was kept (`kept`, may be empty) and the database's own text on a line of its own.
QString databaseWriteFailedMessage(const QString &technical, const QString &kept = {});

// The database file could not be written (SQLite's disk I/O error).
QString databaseWriteErrorText();

// What an editor keeps when its change could not be saved.
QString changesKeptInEditorText();

// The data layer's own refusals, in the loaded language.
QString databaseNotOpenText();
QString unknownTableText(const QString &table);
QString unknownColumnText(const QString &column, const QString &table);
QString idAssignedByDatabaseText();
