/*
 * Checks disarmImported, which changes an imported row in place against a clock passed in and
 * reports what it changed. The first test looks at the changed row directly and concentrates on
 * repeating tasks, where a past reminder may move to a later occurrence. The second sends the row
 * through RowAppender into a new database and compares what is read back, then adds the outcome to
 * a tally. Since the clock is an argument, the results do not depend on the day of the run.
 */
#include "exchange/importdisarm.h"

#include "data/database.h"
#include "data/rowappender.h"
#include "data/schema.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test stores column values as metatypes, so both types must be declared before addColumn and
// QFETCH can use them.
Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(RowValues)

namespace {

Moment at(QDate d, int h, int m = 0) { return Moment::fromDateTime(d, QTime(h, m)).value(); }
// Takes plain numbers, with midnight as the default: at(2025, 1, 1, 9) is 1 January 2025, 09:00.
Moment at(int y, int m, int d, int h = 0, int min = 0) { return at(QDate(y, m, d), h, min); }

} // namespace

// The one rule of every importer for reminders already past and for alarm actions.
class TestImportDisarm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Keeps counting across data rows, which share this object, so each row creates its own
    // database file: disarm1.abx, then disarm2.abx.
    int m_files = 0;

private slots:
    void pastRemindersOfSeries_data()
    {
        QTest::addColumn<QString>("repeat");  // `Repeat`; weekly rows flag Wednesday
        QTest::addColumn<qint64>("dayM");     // `Day_M`
        QTest::addColumn<Moment>("begin");
        QTest::addColumn<Moment>("perDate"); // none: no end
        QTest::addColumn<QString>("check");  // `Remind_Check` as imported
        QTest::addColumn<Moment>("remind");  // `Remind` as imported; none: NULL
        // The clock reads Wednesday 10 March 2027, 09:00; reminders 15 minutes ahead of 09:10.
        const Moment none;
        const QDate since(2020, 1, 1); // a Wednesday
        // The reminder would be at 07:45, before the clock, and a single task has no later
        // occurrence to move to. It becomes "G" and loses its moment.
        QTest::newRow("one time, past") << "0" << qint64(0) << at(QDate(2027, 3, 10), 8, 0) << none << "G" << none;
        QTest::newRow("one time, ahead") << "0" << qint64(0) << at(QDate(2027, 3, 10), 9, 20) << none << "Y"
                                         << at(QDate(2027, 3, 10), 9, 5);
        // Today's occurrence is at 09:10, but its reminder at 08:55 is five minutes past. The next
        // Wednesday is 17 March, so the reminder moves there and stays "Y". What counts is the
        // time of the reminder, not that of the occurrence.
        QTest::newRow("weekly series going on") << "2" << qint64(0) << at(since, 9, 10) << none << "Y"
                                                << at(QDate(2027, 3, 17), 8, 55);
        QTest::newRow("daily series going on") << "11" << qint64(0) << at(since, 9, 10) << none << "Y"
                                               << at(QDate(2027, 3, 11), 8, 55);
        QTest::newRow("series ended") << "2" << qint64(0) << at(since, 9, 10)
                                      << Moment::fromDate(QDate(2027, 3, 9)).value() << "G" << none;
        // Today's reminder is past and the next Wednesday lies beyond the end, so no reminder is
        // left to move to.
        QTest::newRow("series ending today, its reminder past")
            << "2" << qint64(0) << at(since, 9, 10) << Moment::fromDate(QDate(2027, 3, 10)).value() << "G" << none;
        QTest::newRow("unknown repetition") << "77" << qint64(0) << at(since, 9, 10) << none << "G" << none;
        // The row is read as the program reads it back: a number beyond int at its nearest end
        // (a day of the month no month has: the series occurs at its begin only), a code with
        // blanks as no code.
        QTest::newRow("day of the month beyond int") << "31" << (qint64(1) << 32) + 10 << at(QDate(2027, 2, 10), 9, 10)
                                                     << none << "G" << none;
        // The week day flags are still filled in for this row, so the blank in the code is all
        // that separates it from the weekly series going on.
        QTest::newRow("code with blanks") << " 2" << qint64(0) << at(since, 9, 10) << none << "G" << none;
    }
    void pastRemindersOfSeries()
    {
        QFETCH(QString, repeat);
        // Must stay 64 bits wide: 2^32 + 10 cut to int would be 10, a real day of the month, and
        // the row would no longer test the limit.
        QFETCH(qint64, dayM);
        QFETCH(Moment, begin);
        QFETCH(Moment, perDate);
        QFETCH(QString, check);
        QFETCH(Moment, remind);
        const Moment now = at(QDate(2027, 3, 10), 9, 0);
        RowValues row;
        // The reminder is derived from the begin, so each data row gives only the latter. A
        // default Moment stands for no end and turns into type "0" with a null date. In "0001000"
        // the fourth flag is Wednesday, so the week starts with Sunday.
        row.setText(QStringLiteral("Task"), QStringLiteral("Meeting"))
            .setMoment(QStringLiteral("B_Date"), begin)
            .setMoment(QStringLiteral("End_Date"), begin.addMinutes(30))
            .setMoment(QStringLiteral("Remind"), begin.addMinutes(-15))
            .setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"))
            .setInt(QStringLiteral("Remind_Before"), 15)
            .setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0"))
            .setText(QStringLiteral("Repeat"), repeat)
            .setInt(QStringLiteral("Count_Val"), 1)
            .setInt(QStringLiteral("Day_M"), dayM)
            .setText(QStringLiteral("Week_Days"), repeat.trimmed() == QLatin1String("2") ? QStringLiteral("0001000") : QString())
            .setText(QStringLiteral("Per_Type"), perDate == Moment() ? QStringLiteral("0") : QStringLiteral("2"))
            .setMoment(QStringLiteral("Per_Date"), perDate == Moment() ? std::nullopt : std::optional(perDate));
        // The leading colons are needed because the test slot of the same name hides the free
        // function inside this class.
        const DisarmOutcome outcome = ::disarmImported(row, now, false);
        QCOMPARE(row.find(QStringLiteral("Remind_Check"))->value.toString(), check);
        QCOMPARE(outcome.reminderGiven, check == QLatin1String("G"));
        // A given reminder keeps its entry in the row with a null value, so find must still return
        // one here.
        const RowValues::Value *kept = row.find(QStringLiteral("Remind"));
        QCOMPARE(kept->value.isNull(), remind == Moment());
        if (remind != Moment())
            QCOMPARE(StoredNumber::moment(kept->value), std::optional(remind));
    }

    void disarmImported_data()
    {
        QTest::addColumn<RowValues>("row");
        QTest::addColumn<QStringList>("expected"); // Remind_Check, Remind, Alarm_Action after
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("switchedOff");
        const Moment past = at(2025, 1, 1, 9);
        const Moment future = at(2025, 12, 1, 9);
        QTest::newRow("past reminder arrives given")
            << RowValues().setText("Remind_Check", "Y").setMoment("Remind", past).setText("Alarm_Action", "0")
            << QStringList{"G", "", "0"} << true << false;
        // Seventeen significant digits carry a double through text without loss, so the past
        // moment is recognised in this form too.
        QTest::newRow("past reminder as text")
            << RowValues().setText("Remind_Check", "Y").setText("Remind", QString::number(past.toSerial(), 'g', 17))
            << QStringList{"G", "", ""} << true << false;
        // The two rules work independently: the reminder is kept while the action is reset to "0".
        QTest::newRow("future reminder stays; program start off")
            << RowValues().setText("Remind_Check", "Y").setMoment("Remind", future).setText("Alarm_Action", "1")
            << QStringList{"Y", QString::number(future.toSerial(), 'g', 17), "0"} << false << true;
        // A blank before the action code does not protect it, unlike the blank before a repetition
        // code in the other test.
        QTest::newRow("shut down off") << RowValues().setText("Alarm_Action", " 2") << QStringList{"", "", "0"} << false
                                       << true;
        QTest::newRow("restart off") << RowValues().setText("Alarm_Action", "3") << QStringList{"", "", "0"} << false << true;
        QTest::newRow("log off off") << RowValues().setText("Alarm_Action", "4") << QStringList{"", "", "0"} << false << true;
        // Only a reminder that is still "Y" is disarmed. This one keeps its past moment and is not
        // reported as given.
        QTest::newRow("grayed past reminder untouched")
            << RowValues().setText("Remind_Check", "G").setMoment("Remind", past)
            << QStringList{"G", QString::number(past.toSerial(), 'g', 17), ""} << false << false;
        QTest::newRow("unknown action untouched") << RowValues().setText("Alarm_Action", "9") << QStringList{"", "", "9"}
                                                  << false << false;
    }

    void disarmImported()
    {
        QFETCH(RowValues, row);
        QFETCH(QStringList, expected);
        QFETCH(bool, given);
        QFETCH(bool, switchedOff);
        const DisarmOutcome outcome = ::disarmImported(row, at(2025, 6, 1, 12), false);
        QCOMPARE(outcome.reminderGiven, given);
        QCOMPARE(outcome.actionSwitchedOff, switchedOff);

        // As stored: the rule's output goes through the appender like an import's rows.
        Database db;
        const QString path = m_dir.filePath(QStringLiteral("disarm%1.abx").arg(++m_files));
        QVERIFY(createEmptyDatabase(path));
        QVERIFY(db.open(path, false).ok());
        RowAppender appender(db, "Tasks");
        const std::optional<qint64> id = appender.append(row);
        // Stops the test before the id is dereferenced if the append failed.
        QVERIFY(id);
        const Row stored = **db.readById("Tasks", *id);
        const QString remind = stored.isNull("Remind") ? QString()
                                                       : QString::number(stored.moment("Remind").toSerial(), 'g', 17);
        // Columns the row did not set read back as empty text, hence the empty strings in the
        // expected lists.
        QCOMPARE((QStringList{stored.text("Remind_Check"), remind, stored.text("Alarm_Action")}), expected);
        if (given)
            QVERIFY(stored.isNull("Remind"));

        DisarmTally tally;
        // The same outcome goes in twice to show that the tally sums: a set flag must count 2, an
        // unset one 0.
        tally.add(outcome);
        tally.add(outcome);
        QCOMPARE(tally.remindersGiven, given ? 2 : 0);
        QCOMPARE(tally.actionsSwitchedOff, switchedOff ? 2 : 0);
    }
};

QTEST_GUILESS_MAIN(TestImportDisarm)
#include "tst_importdisarm.moc"
