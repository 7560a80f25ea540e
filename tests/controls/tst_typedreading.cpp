/*
 * Checks how typed text becomes a date and time without any widget. Each row gives a display
 * format, a text and either the expected value or the reason for refusing it. readTypedText gets
 * the format, an English locale and the value now shown; parts left out of the text are filled
 * from that context. The test compares the refusal first and applies the reading to the shown
 * value only where a result is expected.
 */
#include "controls/core/typedreading.h"

#include <QTest>

// The reading of a typed text, apart from any field: the forms it reads and why it refuses.
class TestTypedReading : public QObject
{
    Q_OBJECT

private slots:
    void readsTheFormsPeopleType_data();
    void readsTheFormsPeopleType();
};

void TestTypedReading::readsTheFormsPeopleType_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // Invalid when refused.
    QTest::addColumn<QDateTime>("expected");
    // Held as int, so the enum needs no meta-type registration to be a data column.
    QTest::addColumn<int>("refusal");
    const QDateTime shown(QDate(2026, 2, 16), QTime(14, 6));
    const auto at = [](int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
    // Default constructed and so invalid, which marks the refused rows and makes the test skip the
    // result.
    const QDateTime none;
    const QString dmy = QStringLiteral("dd/MM/yyyy");
    const QString named = QStringLiteral("d MMM yyyy");
    const QString hm = QStringLiteral("HH:mm");
    const QString hms = QStringLiteral("HH:mm:ss");
    const QString twelve = QStringLiteral("h:mm AP");
    const auto ok = int(TypedRefusal::None);
    QTest::newRow("eight digits") << dmy << "25122027" << at(2027, 12, 25, 14, 6) << ok;
    // Two digits of year are enough: 27 becomes 2027. The time 14:06 comes from the shown value,
    // as in the other date rows.
    QTest::newRow("six digits") << dmy << "251227" << at(2027, 12, 25, 14, 6) << ok;
    QTest::newRow("four digits, no year") << dmy << "2512" << at(2026, 12, 25, 14, 6) << ok;
    // Five digits do not divide into day, month and year, so the text is refused for its shape and
    // not for a value out of range.
    QTest::newRow("five digits") << dmy << "25122" << none << int(TypedRefusal::DateShape);
    // Letter case does not matter, and the next row shows that the full name is taken although the
    // format shows the short one.
    QTest::newRow("a month's name") << named << "25 dec 27" << at(2027, 12, 25, 14, 6) << ok;
    QTest::newRow("a month's name, no year") << named << "3 March" << at(2026, 3, 3, 14, 6) << ok;
    QTest::newRow("a word that is no month") << named << "25 xyz 2027" << none << int(TypedRefusal::DateShape);
    QTest::newRow("day 0") << dmy << "0/3/2027" << none << int(TypedRefusal::DayZero);
    QTest::newRow("month 13") << dmy << "1/13/2027" << none << int(TypedRefusal::MonthRange);
    QTest::newRow("a year of one digit") << dmy << "1/3/7" << none << int(TypedRefusal::YearDigits);
    QTest::newRow("nothing") << dmy << "" << none << int(TypedRefusal::DateShape);
    // The last two digits are the minutes, so 930 is 9:30; the date stays that of the shown value.
    QTest::newRow("time digits") << hm << "930" << at(2026, 2, 16, 9, 30) << ok;
    QTest::newRow("time with seconds") << hms << "9:30:5" << at(2026, 2, 16, 9, 30, 5) << ok;
    QTest::newRow("seconds 60") << hms << "9:30:60" << none << int(TypedRefusal::SecondRange);
    // The shape depends on the format: the same kind of text is read under HH:mm:ss but refused
    // here.
    QTest::newRow("seconds where none are shown") << hm << "9:30:05" << none << int(TypedRefusal::TimeShape);
    // With no half of the day typed, the shown 14:06 decides: it is in the afternoon, so 9:30
    // becomes 21:30.
    QTest::newRow("an hour of the half shown") << twelve << "9:30" << at(2026, 2, 16, 21, 30) << ok;
    // 13 can only be an hour of the 24-hour clock, so it is taken as it stands. With a p after it,
    // as in a later row, it is refused.
    QTest::newRow("a 24-hour hour on a 12-hour clock") << twelve << "13:30" << at(2026, 2, 16, 13, 30) << ok;
    // 12 in the morning half is hour 0, so the result is 00:05.
    QTest::newRow("midnight with a") << twelve << "12:05 a" << at(2026, 2, 16, 0, 5) << ok;
    // Minutes left out become 0 and are not taken from the shown 14:06.
    QTest::newRow("p.m.") << twelve << "7 p.m." << at(2026, 2, 16, 19, 0) << ok;
    QTest::newRow("13 with p") << twelve << "13 p" << none << int(TypedRefusal::HourRange12);
    QTest::newRow("p on a 24-hour clock") << hm << "7:15p" << at(2026, 2, 16, 19, 15) << ok;
    QTest::newRow("a letter that is no half of the day") << hm << "7:15x" << none << int(TypedRefusal::TimeShape);
}

void TestTypedReading::readsTheFormsPeopleType()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QFETCH(int, refusal);
    // A fixed locale keeps the month names in the rows from depending on the machine's settings.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime shown(QDate(2026, 2, 16), QTime(14, 6));
    // The same shown value is passed here and to applied() below, so the parts not typed come from
    // one source.
    const TypedReading r = readTypedText({locale, format, shown, 2026, {}, {}}, text);
    QCOMPARE(int(r.refusal), refusal);
    // Refused rows carry an invalid expected value, and for them the reason is the whole check.
    if (expected.isValid())
        QCOMPARE(r.applied(shown), expected);
}

// Runs without an application object, which this plain reading of text does not need.
QTEST_APPLESS_MAIN(TestTypedReading)
#include "tst_typedreading.moc"
