/*
 * Checks what disarmImported does to a reminder on an imported appointment, against a fixed clock.
 * Each data row gives a repetition, a begin and an optional end, with the reminder columns
 * expected afterwards. A reminder with no later occurrence is marked "G" and its time cleared,
 * while a series that goes on gets the time of its next reminder.
 */
#include "data/importrules.h"

#include <QtTest>

// Lets Moment travel through the test data columns. It must stand outside any namespace and before
// the first use.
Q_DECLARE_METATYPE(Moment)

namespace {

Moment at(QDate d, int h, int m = 0) { return Moment::fromDateTime(d, QTime(h, m)).value(); }

} // namespace

// The one rule of every importer for an appointment's reminder already past.
class TestImportRules : public QObject
{
    Q_OBJECT

private slots:
    void pastRemindersOfSeries_data()
    {
        QTest::addColumn<QString>("repeat");  // `Repeat`; weekly rows flag Wednesday
        QTest::addColumn<Moment>("begin");
        QTest::addColumn<Moment>("perDate"); // none: no end
        QTest::addColumn<QString>("check");  // `Remind_Check` as imported
        QTest::addColumn<Moment>("remind");  // `Remind` as imported; none: NULL
        // The clock reads Wednesday 10 March 2027, 09:00; reminders 15 minutes ahead of 09:10.
        const Moment none;
        const QDate since(2020, 1, 1); // a Wednesday
        // Begins at 08:00, so its reminder was due at 07:45. The next row's, at 09:05, is still
        // five minutes ahead and stays.
        QTest::newRow("one time, past") << "0" << at(QDate(2027, 3, 10), 8, 0) << none << "G" << none;
        QTest::newRow("one time, ahead") << "0" << at(QDate(2027, 3, 10), 9, 20) << none << "Y"
                                         << at(QDate(2027, 3, 10), 9, 5);
        // Today's meeting at 09:10 is ahead, but its reminder at 08:55 has passed, so the next one
        // is a week later.
        QTest::newRow("weekly series going on") << "2" << at(since, 9, 10) << none << "Y"
                                                << at(QDate(2027, 3, 17), 8, 55);
        QTest::newRow("daily series going on") << "11" << at(since, 9, 10) << none << "Y"
                                               << at(QDate(2027, 3, 11), 8, 55);
        QTest::newRow("series ended") << "2" << at(since, 9, 10) << Moment::fromDate(QDate(2027, 3, 9)).value() << "G" << none;
        // The last day is today. The next weekly reminder, on 17 March, would fall after the end,
        // so none is left.
        QTest::newRow("series ending today, its reminder past") << "2" << at(since, 9, 10)
                                                                << Moment::fromDate(QDate(2027, 3, 10)).value() << "G" << none;
        // With a repetition code it does not know, no next date can be worked out.
        QTest::newRow("unknown repetition") << "77" << at(since, 9, 10) << none << "G" << none;
    }
    void pastRemindersOfSeries()
    {
        QFETCH(QString, repeat);
        QFETCH(Moment, begin);
        QFETCH(Moment, perDate);
        QFETCH(QString, check);
        QFETCH(Moment, remind);
        const Moment now = at(QDate(2027, 3, 10), 9, 0);
        RowValues row;
        // The row arrives armed, with "Y" and a time 15 minutes before begin. For the series that
        // is 1 January 2020, 08:55, long past.
        row.setText(QStringLiteral("Task"), QStringLiteral("Meeting"))
            .setMoment(QStringLiteral("B_Date"), begin)
            .setMoment(QStringLiteral("End_Date"), begin.addMinutes(30))
            .setMoment(QStringLiteral("Remind"), begin.addMinutes(-15))
            .setText(QStringLiteral("Remind_Check"), QStringLiteral("Y"))
            .setInt(QStringLiteral("Remind_Before"), 15)
            .setText(QStringLiteral("Remind_Before_Val"), QStringLiteral("0"))
            .setText(QStringLiteral("Repeat"), repeat)
            .setInt(QStringLiteral("Count_Val"), 1)
            .setText(QStringLiteral("Week_Days"), repeat == QLatin1String("2") ? QStringLiteral("0001000") : QString())
            .setText(QStringLiteral("Per_Type"), perDate == Moment() ? QStringLiteral("0") : QStringLiteral("2"))
            .setMoment(QStringLiteral("Per_Date"), perDate == Moment() ? std::nullopt : std::optional(perDate));
        // The row is changed in place. The clock is passed in, so the result does not depend on
        // the day the test runs.
        const DisarmOutcome outcome = disarmImported(row, now, false);
        QCOMPARE(row.find(QStringLiteral("Remind_Check"))->value.toString(), check);
        QCOMPARE(outcome.reminderGiven, check == QLatin1String("G"));
        // A cleared reminder keeps its column with a null value; the column must not vanish from
        // the row.
        const RowValues::Value *kept = row.find(QStringLiteral("Remind"));
        QCOMPARE(kept->value.isNull(), remind == Moment());
        if (remind != Moment())
            QCOMPARE(StoredNumber::moment(kept->value), std::optional(remind));
    }
};

QTEST_GUILESS_MAIN(TestImportRules)
#include "tst_importrules.moc"
