#pragma once

#include "data/database.h"

#include <QString>

// The message of a failed opening, looked up in the language table. Empty for Opened.
// NotFound is only a message at start-up; callers that reopen a file decide for themselves.
// Below the message comes the file's path (when the result names one) and, for a file that
// cannot serve, the reason in plain words.
QString databaseOpenMessage(const OpenResult &result);

// "Database was not found." and the path, for a located file that does not exist.
QString databaseNotFoundMessage(const QString &path);

// Whether the box of this result raises MessageBoxUp: the "already opened" message never does.
bool databaseOpenMessageRaisesFlag(OpenStatus status);
