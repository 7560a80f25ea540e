#pragma once

#include "data/dataset.h"
#include "data/recordkind.h"

#include <QtGlobal>

class Database;

// Deletes the stored row of an address-book record, password record or note by its ID (an
// appointment goes through its editors' manager, which knows about series). An address-book
// record takes its free fields with it in one transaction: both go or neither. NoSuchRow when
// the record is gone already; then nothing is deleted.
WriteResult deleteStoredRecord(Database &db, RecordKind kind, qint64 id);
