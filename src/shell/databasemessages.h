#pragma once

#include "data/database.h"

#include <QString>

// The message of a failed opening, looked up in the language table. Empty for Opened.
// NotFound is only a message at start-up; callers that reopen a file decide for themselves.
QString databaseOpenMessage(const OpenResult &result);

// Whether the box of this result raises MessageBoxUp: the "already opened" message never does.
bool databaseOpenMessageRaisesFlag(OpenStatus status);
