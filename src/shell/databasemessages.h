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

// An editor's word on a stored date that is out of range or no date at all: it shows another
// date in its place and keeps the stored value unless the user changes that field.
QString storedDateDamagedMessage();
// An editor's word, when it saves, on a stored one-line value it showed cut (LineFieldLength, or
// ShownLineLength for an address line).
QString storedValueCutMessage();
// An editor's word on a stored rich text that is damaged: it shows what could be read and keeps
// the stored bytes unless the text is edited.
QString storedTextDamagedMessage();

// Whether the box of this result raises MessageBoxUp: the "already opened" message never does.
bool databaseOpenMessageRaisesFlag(OpenStatus status);
