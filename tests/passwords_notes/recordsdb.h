/*
 * Creates and opens an empty database in a temporary folder, and reads and writes its rows with
 * plain SQL, so a test can check what was stored without going through the code it tests. open()
 * has to succeed before the other helpers are called, as they all work on the one open connection.
 */
#pragma once

// A temporary database with helpers for Passwords and Notes rows in tests.

#include "data/database.h"
#include "data/schema.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

struct RecordsDb
{
    // Declared before db, so that it is destroyed after it: the database goes first, then the
    // folder with its file.
    QTemporaryDir dir;
    Database db;

    bool open()
    {
        const QString path = dir.filePath(QStringLiteral("test.abx"));
        return createEmptyDatabase(path) && db.open(path, false).ok();
    }
    // A folder or item row; returns its ID.
    qint64 add(const QString &table, const QString &type, const QString &owner, const QString &state = QStringLiteral("0"),
               const QString &title = {})
    {
        RowValues v;
        v.setText(QStringLiteral("Type"), type).setText(QStringLiteral("State"), state).setText(QStringLiteral("Title"), title);
        // A null owner leaves OwnerID out of the insert altogether; an empty but non-null one is
        // written.
        if (!owner.isNull())
            v.setText(QStringLiteral("OwnerID"), owner);
        // Gives 0 when the insert fails.
        return db.append(table, v).value_or(0);
    }
    QVariant value(const QString &table, qint64 id, const QString &column)
    {
        QSqlQuery q = db.query();
        // SQL cannot bind table or column names, so they are pasted in between quotes; only the ID
        // is bound.
        q.prepare(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE ID = ?").arg(column, table));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    int count(const QString &table)
    {
        // A failed query gives -1, which no test can mistake for an empty table's 0.
        QSqlQuery q = db.query();
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && q.next() ? q.value(0).toInt() : -1;
    }
    // Every write to `table` fails from now on.
    bool breakWrites(const QString &table)
    {
        // The triggers abort INSERT and UPDATE with a text a test can look for in the message
        // shown. DELETE has no trigger and still works.
        return db.exec(QStringLiteral("CREATE TRIGGER fail_ins_%1 BEFORE INSERT ON \"%1\" BEGIN SELECT RAISE(ABORT, 'disk on fire'); END").arg(table))
               && db.exec(QStringLiteral("CREATE TRIGGER fail_upd_%1 BEFORE UPDATE ON \"%1\" BEGIN SELECT RAISE(ABORT, 'disk on fire'); END").arg(table));
    }
};
