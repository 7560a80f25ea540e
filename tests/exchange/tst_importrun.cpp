/*
 * Drives an import run slice by slice against a scratch database and counts the notes left once
 * the run object is gone. A run that reached its end or was stopped may land its records; one that
 * failed, was discarded or was simply dropped leaves none. Two further tests cover what follows an
 * import: the signals sent for the kinds of record added, and the wording of the notice on
 * reminders and alarm actions.
 */
#include "exchange/importrun.h"
#include "exchange/importdisarm.h"
#include "../support/fakeclock.h"
#include "importfixture.h"
#include "../support/testcontext.h"

#include <QSignalSpy>
#include <QtTest>

class TestImportRun : public QObject
{
    Q_OBJECT

private slots:
    void landsOrDiscardsAsAWhole_data()
    {
        QTest::addColumn<int>("slices");    // slices run before the end or the stop
        QTest::addColumn<bool>("keep");      // land what was written
        QTest::addColumn<int>("breakAt");    // the run fails at this record (-1: never)
        QTest::addColumn<int>("expected");   // notes in the database afterwards
        QTest::newRow("finished") << 100 << true << -1 << 10;
        // Two slices of three records write 6 of the 10, and landing keeps exactly those.
        QTest::newRow("stopped, kept") << 2 << true << -1 << 6;
        QTest::newRow("stopped, discarded") << 2 << false << -1 << 0;
        // The first two slices write 6 records and the third one meets the break, so the 6 already
        // written must go as well.
        QTest::newRow("failed midway") << 100 << true << 7 << 0;
    }
    void landsOrDiscardsAsAWhole()
    {
        QFETCH(int, slices);
        QFETCH(bool, keep);
        QFETCH(int, breakAt);
        QFETCH(int, expected);
        ImportDb data;
        QVERIFY(data.open());
        NoteJob job(data.db, 10, 0, breakAt);
        RecordedProgress progress;
        {
            // The inner block ends the run's life before the notes are counted. The failed case
            // relies on this, as it calls neither discard() nor a land() that succeeds.
            ImportRun run(data.db, job, progress);
            QVERIFY(run.begin());
            QCOMPARE(progress.maximum, 10);
            int n = 0;
            // step() returns false when there is nothing more to do, so 100 is just a ceiling: ten
            // records in threes need four slices.
            while (n < slices && run.step(3))
                ++n;
            if (breakAt >= 0) {
                QCOMPARE(run.state(), ImportRun::State::Failed);
                QVERIFY(!run.land());
            } else if (keep) {
                QVERIFY(run.land());
                QCOMPARE(run.state(), ImportRun::State::Landed);
            } else {
                run.discard();
            }
        }
        QCOMPARE(data.notes(), expected);
        QCOMPARE(job.landings, expected > 0 ? 1 : 0);
    }

    void anUnfinishedRunNeverLands()
    {
        ImportDb data;
        QVERIFY(data.open());
        NoteJob job(data.db, 10);
        RecordedProgress progress;
        {
            ImportRun run(data.db, job, progress);
            QVERIFY(run.begin());
            // Four of ten records are written, then the run goes out of scope without land() or
            // discard().
            QVERIFY(run.step(4));
        }
        QCOMPARE(data.notes(), 0);
        // The connection takes new work afterwards.
        RowValues v;
        v.setText(QStringLiteral("Type"), QStringLiteral("1"));
        QVERIFY(data.db.append(QStringLiteral("Notes"), v));
        QCOMPARE(data.notes(), 1);
    }

    void announcesWhatWasAdded()
    {
        FakeClock clock;
        TestContext test(clock);
        test.context.setMarksDirty(false);
        QSignalSpy appointments(&test.context.events(), &DataEvents::appointmentsChanged);
        QSignalSpy added(&test.context.events(), &DataEvents::recordsAdded);
        QSignalSpy reminders(&test.context.events(), &DataEvents::remindersChanged);
        announceImported(test.context, {RecordKind::Note});
        QCOMPARE(added.size(), 1);
        QVERIFY(appointments.isEmpty() && reminders.isEmpty());
        QVERIFY(!test.context.marksDirty());
        // The first call, with notes alone, had to leave the flag down; appointments raise it.
        // Reminders are signalled once per kind here, which makes two, the second for addresses.
        announceImported(test.context, {RecordKind::Appointment, RecordKind::Address});
        QCOMPARE(appointments.size(), 1);
        QVERIFY(test.context.marksDirty());
        QCOMPARE(reminders.size(), 2);
        QCOMPARE(reminders.at(1).at(0).value<RecordKind>(), RecordKind::Address);
    }

    void disarmedNoticeSaysOneOrMore_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("switchedOff");
        QTest::addColumn<QString>("notice");
        const QString one = QStringLiteral("1 reminder already past arrived as given.");
        const QString action = QStringLiteral("1 alarm action that opens files, starts programs or shuts down the "
                                              "computer arrived switched off; turn it on again in the editor.");
        QTest::newRow("one reminder") << 1 << 0 << one;
        QTest::newRow("two reminders") << 2 << 0 << QStringLiteral("2 reminders already past arrived as given.");
        // With both counts above zero the reminder sentence comes first and a line break joins the
        // two; a zero count adds no sentence.
        QTest::newRow("one of each") << 1 << 1 << one + u'\n' + action;
        QTest::newRow("actions") << 0 << 3
                                 << QStringLiteral("3 alarm actions that open files, start programs or shut down the "
                                                   "computer arrived switched off; turn them on again in the editor.");
        QTest::newRow("none") << 0 << 0 << QString();
    }

    void disarmedNoticeSaysOneOrMore()
    {
        QFETCH(int, given);
        QFETCH(int, switchedOff);
        QFETCH(QString, notice);
        QCOMPARE(disarmedNotice(DisarmTally{given, switchedOff}), notice);
    }
};

QTEST_GUILESS_MAIN(TestImportRun)
#include "tst_importrun.moc"
