/*
 * Checks the conversion between calendar time and a serial number of days counted from 1899-12-30,
 * whose fraction is the time of day. The table test goes both ways for each row, and the others
 * cover the edges: serials below zero, values outside the calendar and months of unequal length.
 * Out-of-range serials give a default Moment, whereas impossible dates give no Moment at all.
 */
#include "data/moment.h"

#include <QTest>

class TestMoment : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void serialRoundTrip_data();
    void serialRoundTrip();
    void negativeSerialFollowsStoredConvention();
    void outOfRangeSerialIsEmpty();
    void dateOutsideTheCalendarGivesNoMoment();
    void monthArithmeticClampsDay();
};

void TestMoment::serialRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("serial");
    QTest::newRow("epoch") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
    QTest::newRow("exact midnight") << QDate(2025, 3, 3) << QTime(0, 0) << 45719.0;
    QTest::newRow("noon") << QDate(2025, 3, 3) << QTime(12, 0) << 45719.5;
    // The reminder time of day used for all-day reminders.
    QTest::newRow("08:00:00.546") << QDate(1899, 12, 30) << QTime(8, 0, 0, 546) << 0.333339652774157;
    // One millisecond before the next day: coarser rounding would turn this into 1 March.
    QTest::newRow("last ms of day") << QDate(2024, 2, 29) << QTime(23, 59, 59, 999) << 45351.0 + 86399999.0 / 86400000.0;
}

void TestMoment::serialRoundTrip()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(double, serial);
    const Moment m = Moment::fromDateTime(date, time).value();
    QCOMPARE(m.date(), date);
    QCOMPARE(m.time(), time);
    QCOMPARE(Moment::fromSerial(serial), m);
    QCOMPARE(Moment::fromSerial(m.toSerial()), m);
    // 1e-9 of a day is about 0.09 ms, so a serial that is off by a whole millisecond fails.
    QVERIFY(qAbs(m.toSerial() - serial) < 1e-9);
}

void TestMoment::negativeSerialFollowsStoredConvention()
{
    // The fraction counts forward from midnight even below zero: -1.25 is day -1, 29 December,
    // plus 0.25 of a day, 06:00. Taking the floor instead would give 28 December 18:00.
    const Moment m = Moment::fromSerial(-1.25);
    QCOMPARE(m.date(), QDate(1899, 12, 29));
    QCOMPARE(m.time(), QTime(6, 0));
    QCOMPARE(m.toSerial(), -1.25);
    // The last instant of 28 December rounds forward in time, to 29 December 00:00.
    QCOMPARE(Moment::fromSerial(-2.9999999999), Moment::fromDate(QDate(1899, 12, 29)).value());
    // The whole part is 0, hence 30 December, and the fraction rounds up to a full 24 hours, which
    // carries into 31 December.
    QCOMPARE(Moment::fromSerial(-0.9999999999), Moment::fromDate(QDate(1899, 12, 31)).value());
}

void TestMoment::outOfRangeSerialIsEmpty()
{
    // A damaged or hostile stored value must not overflow the conversion.
    for (double serial : {1e300, -1e300, 1e15, -1e15})
        QCOMPARE(Moment::fromSerial(serial), Moment());
    QCOMPARE(Moment::fromSerial(2958465.5).date(), QDate(9999, 12, 31));
}

void TestMoment::dateOutsideTheCalendarGivesNoMoment()
{
    // An empty date field must not become 1899-12-30, nor a far date overflow the milliseconds.
    for (const QDate &date : {QDate(), QDate(2025, 2, 30), QDate(2000000000, 1, 1), QDate(-2000000000, 1, 1)}) {
        QCOMPARE(Moment::fromDate(date), std::nullopt);
        QCOMPARE(Moment::fromDateTime(date, QTime(9, 0)), std::nullopt);
    }
    QCOMPARE(Moment::fromDate(QDate(9999, 12, 31))->date(), QDate(9999, 12, 31));
    QCOMPARE(Moment::fromDateTime(QDate(1899, 12, 30), QTime()), Moment()); // no time: 00:00
}

void TestMoment::monthArithmeticClampsDay()
{
    const Moment m = Moment::fromDateTime(QDate(2024, 3, 31), QTime(14, 30)).value();
    // February 2024 has 29 days, so the 31st becomes the 29th and the time of day stays.
    QCOMPARE(m.addMonths(-1), Moment::fromDateTime(QDate(2024, 2, 29), QTime(14, 30)).value());
    QCOMPARE(m.addYears(1).date(), QDate(2025, 3, 31));
    QVERIFY(m.dateOf() < m);
    QVERIFY(m.dateOf().isMidnight());
}

QTEST_APPLESS_MAIN(TestMoment)
#include "tst_moment.moc"
