#pragma once

#include "data/dataset.h"
#include "shell/mainwindowstate.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// Which records of one page an export takes.
//   Appointments: every Tasks row whatever its Type, or the rows whose B_Date falls on a day from
//   `from` to `to`, both included. A series is one row whose B_Date is its first remaining
//   occurrence: it is taken (whole, once) when that lies in the range, never for later
//   occurrences alone.
//   Address book, passwords, notes: every item (Type "1"; folders never), or the item with the
//   selected ID.
// Rows come in table order; the selection sorts nothing else.
struct ExportSelection
{
    MainPage page = MainPage::Appointments;
    bool allRecords = true;
    QDate from; // appointments, when not all records
    QDate to;
    QString selectedId; // the other pages, when not all records: the list's selected record

    enum class Problem { None, FromAfterTo, NoRecordSelected };
    // What the export window refuses before it writes anything.
    Problem problem() const;

    struct Query
    {
        QString sql;
        QVariantList values;
    };
    // The one statement that reads the chosen rows, with its bound values: the named columns of
    // the page's table (names of the schema, never user text), or all of them.
    Query query(const QStringList &columns = {}) const;
    // The chosen rows; false with `error` set on a database failure.
    bool read(Database &db, QList<Row> *rows, QString *error, const QStringList &columns = {}) const;
};

// The table a page lists ("Tasks", "AddressBook", "Passwords", "Notes").
QString exportTableOf(MainPage page);
