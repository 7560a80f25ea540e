#pragma once

#include "data/dataset.h"
#include "data/recordkind.h"

#include <QList>
#include <QString>

// How the records of one kind travel between two database files of the program, one table for
// the export and the import alike. `ID` never travels: the receiving file gives it.
namespace RecordCopy {

enum class Carry {
    Stored,   // the stored value unchanged (texts, codes, moments, documents, pictures)
    DatePart, // a moment's day alone, the time of day dropped
    TopLevel, // "0": items arrive at the top level of their tree
};

struct Column
{
    const char *name;
    Carry carry = Carry::Stored;
    // A column the upgrade added: an older file without it reads as empty.
    bool optional = false;
};

// The table of a kind ("Tasks", "AddressBook", "Passwords", "Notes").
QString tableOf(RecordKind kind);
// The columns a kind carries, in the order they are written.
const QList<Column> &columnsOf(RecordKind kind);
// The free-field columns that travel with an address-book record (besides OwnerID).
const QList<Column> &fieldColumns();

// The new row's values from a source row holding the carried columns.
RowValues valuesOf(RecordKind kind, const Row &source);
// The positions of a kind's columns in rows read like `sample` (-1 where one is missing): rows
// of one read share them, so a copy finds them once.
QList<int> positionsOf(RecordKind kind, const Row &sample);
RowValues valuesOf(RecordKind kind, const Row &source, const QList<int> &positions);

} // namespace RecordCopy
