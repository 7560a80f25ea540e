/*
 * Creates an empty contacts database in a folder of its own and gives tests a way to write and
 * read rows without going through the editor. A test calls open() first and checks its result; the
 * other helpers work on that one connection. The reading helpers turn rows into plain values that
 * can be compared, and the writing ones prepare states such as folders or fields.
 */
#pragma once

// A temporary database with helpers to read `AddressBook` and `AddressBookFields` in tests.

#include "data/database.h"
#include "data/schema.h"

#include <QTemporaryDir>
#include <QTest>

// The folder is declared before the database, so on destruction the database goes first and its
// folder is removed after it.
struct ContactsDb
{
    QTemporaryDir dir;
    Database db;

    bool open()
    {
        const QString path = dir.filePath(QStringLiteral("test.abx"));
        return createEmptyDatabase(path) && db.open(path, false).ok();
    }

    // The table name is joined into the SQL as it stands, so it must be a plain table name. The
    // result is -1 when no row comes back, which keeps a failed query apart from an empty table,
    // whose count is 0.
    int count(const QString &table)
    {
        Cursor c = db.select(QStringLiteral("SELECT COUNT(*) AS N FROM ") + table);
        return c.next() ? int(c.integer(QStringLiteral("N"))) : -1;
    }

    // A failed read and an unknown id both give an empty Row, so a caller who must tell them apart
    // has to count rows as well.
    Row row(qint64 id)
    {
        auto r = db.readById(QStringLiteral("AddressBook"), id);
        return !r.failed() && r->has_value() ? **r : Row();
    }

    // "Name=Contents|AsTitle@RNo" per field, in RNo order.
    QStringList fields(qint64 id)
    {
        QStringList out;
        auto rows = db.addressBookFields(id);
        // A third field Phone holding 555 and a line end, not used in the title, comes out as
        // "Phone=555\r\n|0@3".
        for (const Row &r : *rows)
            out << QStringLiteral("%1=%2|%3@%4")
                       .arg(r.text(QStringLiteral("FieldName")), r.text(QStringLiteral("Contents")),
                            r.text(QStringLiteral("AsTitle")))
                       .arg(r.integer(QStringLiteral("RNo")));
        return out;
    }

    // A null string leaves its column out of the insert, while an empty but non-null one is
    // written as empty text. Returns the new row's id, or -1 when the insert fails.
    qint64 addRow(const QString &type, const QString &title, const QString &owner = QString(),
                  const QString &state = QString())
    {
        RowValues v;
        if (!type.isNull())
            v.setText(QStringLiteral("Type"), type);
        v.setText(QStringLiteral("Title"), title);
        if (!owner.isNull())
            v.setText(QStringLiteral("OwnerID"), owner);
        if (!state.isNull())
            v.setText(QStringLiteral("State"), state);
        return db.append(QStringLiteral("AddressBook"), v).value_or(-1);
    }

    void addField(qint64 owner, int rno, const QString &name, const QString &contents, bool asTitle = false)
    {
        RowValues v;
        v.setText(QStringLiteral("OwnerID"), QString::number(owner));
        v.setInt(QStringLiteral("RNo"), rno);
        v.setText(QStringLiteral("FieldName"), name);
        v.setText(QStringLiteral("Contents"), contents);
        v.setText(QStringLiteral("AsTitle"), asTitle ? QStringLiteral("1") : QStringLiteral("0"));
        // QVERIFY returns from this helper only: the test is marked failed, but its caller runs
        // on.
        QVERIFY(db.append(QStringLiteral("AddressBookFields"), v));
    }

    void setTitleFields(const QString &fields, const QString &val2 = QStringLiteral("0"),
                        const QString &val3 = QStringLiteral("Y"))
    {
        // There is no WHERE clause, so each row of the table gets these values; they are bound in
        // the order of the question marks.
        QVERIFY(db.exec(QStringLiteral("UPDATE ABPreferences SET Fields = ?, Val2 = ?, Val3 = ?"),
                        {fields, val2, val3}));
    }
};
