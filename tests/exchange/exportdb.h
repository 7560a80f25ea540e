/*
 * Gives export tests a throwaway database file and short ways to fill it. open() has to come
 * first: it creates the file in the temporary directory and connects to it, and the row helpers
 * write through that connection. The helpers build a RowValues and hand it to add(), whose result
 * can serve as the owner passed to freeField().
 */
#pragma once

// A temporary database with helpers for the rows an export reads.

#include "data/database.h"
#include "data/moment.h"
#include "data/schema.h"
#include "richtext/storeddocument.h"

#include <QTemporaryDir>
#include <QTextDocument>

struct ExportDb
{
    // Declared before db so that it is destroyed after it: the connection is gone before the
    // directory and the file in it are removed.
    QTemporaryDir dir;
    Database db;

    bool open()
    {
        const QString path = dir.filePath(QStringLiteral("test.abx"));
        return createEmptyDatabase(path) && db.open(path, false).ok();
    }
    // The result is dereferenced unchecked, so day and time have to be valid.
    static Moment at(QDate day, QTime time = QTime(0, 0)) { return *Moment::fromDateTime(day, time); }
    // A stored rich-text document of these paragraphs.
    static QByteArray document(const QString &plain)
    {
        QTextDocument doc;
        doc.setPlainText(plain);
        return RichText::saveDocument(&doc);
    }
    // A failed append comes back as 0, so callers can take 0 to mean that no row was written.
    qint64 add(const QString &table, const RowValues &values) { return db.append(table, values).value_or(0); }
    qint64 appointment(const QString &task, Moment begin, const QString &repeat = QStringLiteral("0"),
                       const QString &type = QStringLiteral("1"))
    {
        RowValues v;
        // The end is fixed at 30 minutes after the begin: 09:00 gives 09:30.
        v.setText(QStringLiteral("Task"), task).setText(QStringLiteral("Type"), type)
            .setMoment(QStringLiteral("B_Date"), begin).setMoment(QStringLiteral("End_Date"), begin.addMinutes(30))
            .setText(QStringLiteral("Repeat"), repeat);
        return add(QStringLiteral("Tasks"), v);
    }
    qint64 item(const QString &table, const QString &title, const QString &type = QStringLiteral("1"))
    {
        RowValues v;
        v.setText(QStringLiteral("Type"), type).setText(QStringLiteral("OwnerID"), QStringLiteral("0"))
            .setText(QStringLiteral("Title"), title);
        return add(table, v);
    }
    void freeField(qint64 owner, int rno, const QString &name, const QString &contents)
    {
        RowValues v;
        v.setText(QStringLiteral("OwnerID"), QString::number(owner)).setInt(QStringLiteral("RNo"), rno)
            .setText(QStringLiteral("FieldName"), name).setText(QStringLiteral("Contents"), contents);
        add(QStringLiteral("AddressBookFields"), v);
    }
};
