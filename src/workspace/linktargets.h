#pragma once

#include "appointments/dayoccurrences.h"
#include "data/recordkind.h"

#include <QList>

#include <optional>

class Database;

// The records a link can name, by title: every appointment row (a series once), or the items of
// the other kinds, never their folders (appointmentsOfDate lists one day's). None on a database
// failure.
std::optional<QList<LinkPickerEntry>> linkTargets(Database &db, RecordKind kind);
