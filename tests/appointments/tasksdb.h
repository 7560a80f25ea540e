/*
 * Gives tests a real database file in a temporary folder and shortcuts for putting appointment
 * rows in and getting them back. A test calls open() or reset() first, builds a record with
 * appointment(), changes the fields it cares about, and passes it to store(), whose returned ID
 * then goes to read(). Failures are printed as warnings and reported through the return value, so
 * the calling test decides what to do. A text form of the record is added for readable comparison
 * failures.
 */
#pragma once

// A temporary database with helpers to store and read `Tasks` rows in tests.

#include "appointments/appointmentrecord.h"
#include "data/database.h"
#include "data/schema.h"

#include <QTemporaryDir>
#include <QTest>

// Lets a Moment travel inside a QVariant, which data columns and QFETCH need.
Q_DECLARE_METATYPE(Moment)

inline Moment at(int y, int mo, int d, int h = 0, int mi = 0)
{
    // Hour and minute default to zero, so at(2025, 3, 11) is the midnight that starts 11 March.
    return Moment::fromDateTime(QDate(y, mo, d), QTime(h, mi)).value();
}

// Column by column, for QCOMPARE failure output.
inline char *toString(const AppointmentRecord &r)
{
    QStringList parts{QStringLiteral("ID=%1").arg(r.id ? QString::number(*r.id) : QStringLiteral("NULL"))};
    const RowValues values = r.toRowValues();
    for (const auto &[name, value] : values.entries()) {
        const QVariant &v = value.value;
        QString text = v.isNull() ? QStringLiteral("NULL") : v.toString();
        // These columns hold a serial number, unreadable in a failure message, so it is turned
        // back into a date and time. NULL stays as the word NULL.
        if (name.endsWith(QLatin1String("Date")) || name == QLatin1String("Remind") || name == QLatin1String("Modified"))
            text = v.isNull() ? text : Moment::fromSerial(v.toDouble()).toString();
        parts << name + QLatin1Char('=') + text.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
    }
    // The test library frees the returned text with delete[], so it must be a qstrdup copy and not
    // a pointer into the temporary byte array.
    return qstrdup(parts.join(QLatin1String(", ")).toUtf8().constData());
}

struct TasksDb
{
    // Declared before the database because members are destroyed in reverse order: the database
    // goes first, then the folder with its file.
    QTemporaryDir dir;
    Database db;

    bool open()
    {
        const QString path = dir.filePath(QStringLiteral("test.abx"));
        return createEmptyDatabase(path) && db.open(path, false).ok();
    }

    // Opens the database at the first call, empties Tasks at every later one.
    bool reset()
    {
        if (!db.isOpen())
            return open();
        return db.exec(QStringLiteral("DELETE FROM Tasks"));
    }

    // A row as the editor stores it: a plain appointment unless the caller sets a pattern.
    static AppointmentRecord appointment(const QString &title, Moment begin, Moment end)
    {
        AppointmentRecord r;
        r.type = QStringLiteral("1");
        r.task = title;
        r.description = QByteArray();
        r.bDate = begin;
        r.endDate = end;
        r.priority = QStringLiteral("1");
        r.completion = 0;
        r.remindCheck = QStringLiteral("N");
        r.remindBefore = 0;
        r.remindBeforeVal = QString(QLatin1String(""));
        r.alarmAction = QStringLiteral("0");
        r.alarmTasks = QString(QLatin1String(""));
        r.playSound = QString(QLatin1String(""));
        r.soundFile = QString(QLatin1String(""));
        r.repeat = QStringLiteral("0");
        r.countVal = 0;
        r.weekDays = QString(QLatin1String(""));
        r.dayM = 0;
        r.monthY = 0;
        r.wNum = 0;
        r.dow = 0;
        r.perType = QStringLiteral("0");
        r.repeatCount = 0;
        // Taken from the begin rather than the current time, so the same arguments give the same
        // row.
        r.modified = begin;
        return r;
    }

    qint64 store(const AppointmentRecord &r)
    {
        const auto id = AppointmentStore::insert(db, r);
        if (!id)
            qWarning("store failed: %s", qPrintable(db.lastError()));
        // A failed insert gives -1, after the warning with the database's own error text.
        return id.value_or(-1);
    }

    std::optional<AppointmentRecord> read(qint64 id)
    {
        auto r = AppointmentStore::read(db, id);
        if (r.failed())
            qWarning("read failed: %s", qPrintable(r.error()));
        return r.failed() ? std::nullopt : std::move(r).value();
    }

    QList<AppointmentRecord> all()
    {
        QList<AppointmentRecord> out;
        // Sorted by ID so that a test can compare rows by their position in the list.
        Cursor c = db.select(QStringLiteral("SELECT * FROM Tasks ORDER BY ID"));
        while (c.next())
            out.append(AppointmentRecord::fromRow(c.row()));
        return out;
    }
};
