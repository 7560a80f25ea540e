#include "appointments/dayoccurrences.h"
#include "tasksdb.h"

#include <QTest>

class TestDayOccurrences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m.reset()); }

    void agendaOfTwoDays();
    void agendaOfAnEmptyDay();
    void linkPickerListsEachAppointmentOnce();
    void linkPickerCoverage_data();
    void linkPickerCoverage();

private:
    qint64 add(const QString &title, Moment begin, Moment end, const QString &repeat = QStringLiteral("0"),
               int countVal = 0, const QString &weekDays = QString(QLatin1String("")),
               std::optional<Moment> perDate = std::nullopt)
    {
        AppointmentRecord r = TasksDb::appointment(title, begin, end);
        r.repeat = repeat;
        r.countVal = countVal;
        r.weekDays = weekDays;
        if (perDate) {
            r.perType = QStringLiteral("2");
            r.perDate = perDate;
        }
        return m.store(r);
    }

    TasksDb m;
};

void TestDayOccurrences::agendaOfTwoDays()
{
    // Monday 3 and Tuesday 4 March 2025.
    const qint64 late = add(QStringLiteral("Late call"), at(2025, 3, 3, 22), at(2025, 3, 4, 0));
    const qint64 overnight = add(QStringLiteral("Overnight"), at(2025, 3, 3, 20), at(2025, 3, 4, 10));
    const qint64 shift = add(QStringLiteral("Night shift"), at(2025, 3, 1, 23), at(2025, 3, 2, 3), QStringLiteral("11"), 2);
    const qint64 standup = add(QStringLiteral("Standup"), at(2025, 3, 3, 9), at(2025, 3, 3, 9, 15), QStringLiteral("12"));
    AppointmentRecord done = TasksDb::appointment(QStringLiteral("Done"), at(2025, 3, 4, 8), at(2025, 3, 4, 8, 30));
    done.completion = 100;
    const qint64 doneId = m.store(done);
    add(QStringLiteral("Next week"), at(2025, 3, 10, 9), at(2025, 3, 10, 10));

    const auto rows = readDayRange(m.db, QDate(2025, 3, 3), QDate(2025, 3, 4));
    QVERIFY(rows);
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    // A moment has no zone: the long format less its zone letters.
    const auto time = [&](int h, int mi) { return locale.toString(QTime(h, mi), naiveTimeFormat(locale, QLocale::LongFormat)); };
    const QString monday = locale.toString(QDate(2025, 3, 3), QLocale::ShortFormat);

    using A = AgendaOccurrence;
    // Monday: the night shift of 1 March ended on the 2nd; its next occurrence begins on Monday.
    QCOMPARE(occurrencesOfDay(*rows, QDate(2025, 3, 3), true, locale),
             (QList<A>{{"Standup", time(9, 0), standup, false, at(2025, 3, 3, 9)},
                       {"Overnight", time(20, 0), overnight, false, at(2025, 3, 3, 20)},
                       {"Late call", time(22, 0), late, false, at(2025, 3, 3, 22)},
                       {"Night shift", time(23, 0), shift, false, at(2025, 3, 3, 23)}}));
    // Tuesday: the midnight-ending call is gone; the overnight appointment and the shift continue
    // from Monday and show Monday's date.
    QCOMPARE(occurrencesOfDay(*rows, QDate(2025, 3, 4), true, locale),
             (QList<A>{{"Overnight", monday, overnight, false, at(2025, 3, 3, 20)},
                       {"Night shift", monday, shift, false, at(2025, 3, 3, 23)},
                       {"Done", time(8, 0), doneId, true, at(2025, 3, 4, 8)},
                       {"Standup", time(9, 0), standup, false, at(2025, 3, 4, 9)}}));
}

void TestDayOccurrences::agendaOfAnEmptyDay()
{
    add(QStringLiteral("Elsewhere"), at(2025, 3, 10, 9), at(2025, 3, 10, 10));
    const auto rows = readDayRange(m.db, QDate(2025, 3, 3), QDate(2025, 3, 3));
    QVERIFY(rows);
    QVERIFY(rows->isEmpty());
    QVERIFY(occurrencesOfDay(*rows, QDate(2025, 3, 3), true).isEmpty());
}

void TestDayOccurrences::linkPickerListsEachAppointmentOnce()
{
    const QDate d(2025, 3, 5); // a Wednesday
    const qint64 b1 = add(QStringLiteral("Budget"), at(2025, 3, 5, 14), at(2025, 3, 5, 15));
    const qint64 a = add(QStringLiteral("agenda"), at(2025, 3, 5, 9), at(2025, 3, 5, 10));
    const qint64 b2 = add(QStringLiteral("Budget"), at(2025, 3, 5, 8), at(2025, 3, 5, 9));
    // Weekly on Tuesday and Wednesday, each occurrence lasting two days: both cover Wednesday.
    const qint64 w = add(QStringLiteral("Conference"), at(2025, 3, 4, 9), at(2025, 3, 5, 17), QStringLiteral("2"), 1,
                         QStringLiteral("0011000"));
    add(QStringLiteral("Unknown code"), at(2025, 3, 5, 9), at(2025, 3, 5, 10), QStringLiteral("99"));
    add(QStringLiteral("Starts later"), at(2025, 3, 6, 9), at(2025, 3, 6, 10), QStringLiteral("11"), 1);
    const auto list = appointmentsOfDate(m.db, d, true);
    QVERIFY(list);
    QCOMPARE(*list, (QList<LinkPickerEntry>{{"agenda", a}, {"Budget", b1}, {"Budget", b2}, {"Conference", w}}));
}

void TestDayOccurrences::linkPickerCoverage_data()
{
    QTest::addColumn<Moment>("begin");
    QTest::addColumn<Moment>("end");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QDate>("perDate");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("listed");
    const QDate none;
    QTest::newRow("22:00 to midnight, first day") << at(2025, 3, 3, 22) << at(2025, 3, 4) << "0" << none << QDate(2025, 3, 3) << true;
    QTest::newRow("22:00 to midnight, end day") << at(2025, 3, 3, 22) << at(2025, 3, 4) << "0" << none << QDate(2025, 3, 4) << false;
    QTest::newRow("midnight to midnight") << at(2025, 3, 4) << at(2025, 3, 4) << "0" << none << QDate(2025, 3, 4) << true;
    QTest::newRow("weekdays on Saturday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << none << QDate(2025, 3, 8) << false;
    QTest::newRow("weekdays on Friday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << none << QDate(2025, 3, 7) << true;
    // The end date counts for weekday series as for every other code.
    QTest::newRow("weekdays ended Monday, Tuesday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << QDate(2025, 3, 10) << QDate(2025, 3, 11) << false;
    QTest::newRow("weekdays ended Monday, Monday") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "12" << QDate(2025, 3, 10) << QDate(2025, 3, 10) << true;
    QTest::newRow("series before its first day") << at(2025, 3, 3, 9) << at(2025, 3, 3, 10) << "11" << none << QDate(2025, 3, 2) << false;
}

void TestDayOccurrences::linkPickerCoverage()
{
    QFETCH(Moment, begin);
    QFETCH(Moment, end);
    QFETCH(QString, repeat);
    QFETCH(QDate, perDate);
    QFETCH(QDate, date);
    QFETCH(bool, listed);
    const qint64 id = add(QStringLiteral("Item"), begin, end, repeat, repeat == QLatin1String("11") ? 1 : 0,
                          QString(QLatin1String("")),
                          perDate.isValid() ? Moment::fromDate(perDate) : std::nullopt);
    const auto list = appointmentsOfDate(m.db, date, true);
    QVERIFY(list);
    const QList<LinkPickerEntry> expected = listed ? QList<LinkPickerEntry>{{"Item", id}} : QList<LinkPickerEntry>{};
    QCOMPARE(*list, expected);
}

QTEST_GUILESS_MAIN(TestDayOccurrences)
#include "tst_dayoccurrences.moc"
