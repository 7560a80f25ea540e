/*
 * Checks the date rule for a birthday reminder, the two ways of building a contact title, and the
 * editing of a field list. Titles come either from named fields through CustomTitleRule or from
 * ticked fields through FieldList, and the two follow separate rules. The data functions supply
 * rows to the test of the same name, which rebuilds its input from each row.
 */
#include "addressbook/customtitlerule.h"
#include "addressbook/fieldlist.h"
#include "addressbook/firstbirthdayreminder.h"

#include <QTest>

Q_DECLARE_METATYPE(Moment)

class TestContactRules : public QObject
{
    Q_OBJECT

private slots:
    void firstReminder_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<int>("amount");
        QTest::addColumn<bool>("weeks");
        QTest::addColumn<QDate>("expected");
        // A lead of 700 days would put the reminder in the past, so it is moved up to today
        // instead of on to the next birthday.
        QTest::newRow("birthday today, long lead") << QDate(2027, 5, 10) << QDate(1980, 5, 10) << 100 << true
                                                   << QDate(2027, 5, 10);
        QTest::newRow("in 10 days, 3 weeks") << QDate(2027, 5, 10) << QDate(1980, 5, 20) << 3 << true
                                             << QDate(2027, 5, 10);
        // The lead fits before the birthday: 20 May less 4 days is 16 May.
        QTest::newRow("in 10 days, 4 days") << QDate(2027, 5, 10) << QDate(1980, 5, 20) << 4 << false
                                            << QDate(2027, 5, 16);
        // Yesterday's birthday is over, so the next one, in 2028, counts.
        QTest::newRow("passed, lead 0") << QDate(2027, 5, 10) << QDate(1980, 5, 9) << 0 << false
                                        << QDate(2028, 5, 9);
        // In a year without 29 February the birthday falls on 1 March, not 28 February.
        QTest::newRow("29 Feb, common year") << QDate(2027, 2, 20) << QDate(2000, 2, 29) << 0 << false
                                             << QDate(2027, 3, 1);
        QTest::newRow("29 Feb, leap year") << QDate(2028, 2, 20) << QDate(2000, 2, 29) << 0 << false
                                           << QDate(2028, 2, 29);
        // The lead is taken from the moved birthday: 1 March less 7 days is 22 February.
        QTest::newRow("29 Feb, 1 week") << QDate(2027, 2, 20) << QDate(2000, 2, 29) << 1 << true
                                        << QDate(2027, 2, 22);
        // The birthday in 14 days is reminded today, not skipped for a year.
        QTest::newRow("across the year end") << QDate(2026, 12, 20) << QDate(1990, 1, 3) << 4 << true
                                             << QDate(2026, 12, 20);
        // The birthday moves to 19 December 2027 first, and only then are the 14 days taken off,
        // which gives 5 December 2027.
        QTest::newRow("passed, lead into this year") << QDate(2026, 12, 20) << QDate(1990, 12, 19) << 2 << true
                                                     << QDate(2027, 12, 5);
    }
    void firstReminder()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, birth);
        QFETCH(int, amount);
        QFETCH(bool, weeks);
        QFETCH(QDate, expected);
        const Moment remind = FirstBirthdayReminder::compute(birth, amount, weeks, today);
        QCOMPARE(remind.date(), expected);
        // The time of day is fixed to the millisecond and does not depend on the lead or the
        // dates.
        QCOMPARE(remind.time(), QTime(8, 0, 0, 546));
    }

    void customTitle_data()
    {
        QTest::addColumn<QStringList>("fields"); // "Name=Contents"
        QTest::addColumn<bool>("comma");
        QTest::addColumn<bool>("fallBack");
        QTest::addColumn<QString>("expected");
        const QStringList names{QStringLiteral("First name"), QStringLiteral("Last name")};
        QTest::newRow("only last") << QStringList{"Last name=Lee\r\n"} << false << true << "Lee";
        // Last name comes first in the record, yet the title starts with Ann: the order of the
        // names in the settings decides, not the order of the fields.
        QTest::newRow("both, blank") << QStringList{"Last name=Lee\r\n", "First name=Ann\r\n"} << false << true
                                     << "Ann Lee";
        QTest::newRow("both, comma") << QStringList{"Last name=Lee\r\n", "First name=Ann\r\n"} << true << true
                                     << "Ann, Lee";
        // A lone carriage return ends the first line too, so Marie is left out.
        QTest::newRow("first line only") << QStringList{"First name=Ann\rMarie"} << false << true << "Ann";
        // The first field's first line is empty. Its second line is not used; the search goes on
        // to the next field of the same name and finds Bea.
        QTest::newRow("empty first line skipped")
            << QStringList{"First name=\r\nAnn\r\n", "First name=Bea\r\n"} << false << true << "Bea";
        // Field names must match exactly, including case. With the fall-back off, the result is
        // empty.
        QTest::newRow("case differs") << QStringList{"first name=Ann\r\n"} << false << false << "";
        QTest::newRow("none, fall-back") << QStringList{"Phone=555\r\n"} << false << true << "Title";
        QTest::newRow("none, no fall-back") << QStringList{"Phone=555\r\n"} << false << false << "";
    }
    void customTitle()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, comma);
        QFETCH(bool, fallBack);
        QFETCH(QString, expected);
        // Each row is split at its first equals sign only, so contents may hold further ones.
        QList<CustomTitleRule::Field> list;
        for (const QString &f : fields)
            list.append({f.section(QLatin1Char('='), 0, 0), f.section(QLatin1Char('='), 1)});
        CustomTitleSettings s;
        s.names = {QStringLiteral("First name"), QStringLiteral("Last name")};
        s.commaSeparator = comma;
        s.fallBack = fallBack;
        QCOMPARE(CustomTitleRule::apply(list, s, QStringLiteral("Title")), expected);
    }

    void customTitleIsCut()
    {
        CustomTitleSettings s;
        s.names = {QStringLiteral("A")};
        const QString lng(300, QLatin1Char('x'));
        // A title is limited to 250 characters, even when it comes from a single field.
        QCOMPARE(CustomTitleRule::apply({{QStringLiteral("A"), lng}}, s, {}).size(), 250);
    }

    void titleFromTicks()
    {
        // The empty Middle must not leave a double space, and the line break in the last name
        // becomes a space. Phone is not ticked and stays out.
        FieldList list({{"First name", "Ann", true}, {"Middle", "", true}, {"Last name", "Lee\nJr", true},
                        {"Phone", "555", false}});
        bool contributes = false;
        QCOMPARE(list.buildTitle(&contributes), QStringLiteral("Ann Lee Jr"));
        QVERIFY(contributes);
        // The flag still holds true from the call before, so buildTitle has to write false to it
        // as well.
        list.untickAll();
        QCOMPARE(list.buildTitle(&contributes), QString());
        QVERIFY(!contributes);
        list.setTicked(1, true); // a ticked empty field contributes nothing
        list.buildTitle(&contributes);
        QVERIFY(!contributes);
    }

    void listOperations()
    {
        FieldList one;
        one.setName(0, QStringLiteral("Name"));
        one.setValue(0, QStringLiteral("v"));
        one.setTicked(0, true);
        // A list keeps at least one field: removing the only one blanks its name, value and tick
        // and returns index 0 as the current field.
        QCOMPARE(one.remove(0), 0);
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.at(0), ContactField{});

        FieldList list({{"a", "1", false}, {"b", "2", false}, {"c", "3", false}});
        // Moves past either end are refused and return false.
        QVERIFY(!list.moveUp(0));
        QVERIFY(!list.moveDown(2));
        // The order is now b, a, c, so the removal at index 2 below takes out c.
        QVERIFY(list.moveDown(0));
        QCOMPARE(list.at(1).name, QStringLiteral("a"));
        QCOMPARE(list.remove(2), 1); // the last field removed: the one above is current
        QCOMPARE(list.count(), 2);

        QCOMPARE(FieldList::newRecordDefaults().count(), 7);
        // The default fields of a new record add nothing to the title until they are filled in.
        QCOMPARE(FieldList::newRecordDefaults().buildTitle(), QString());
    }

    void contentsRoundTrip()
    {
        // Stored contents use CR LF and end every line with it, including the last.
        QCOMPARE(FieldList::contentsOf(QStringLiteral("a\nb")), QStringLiteral("a\r\nb\r\n"));
        // An empty value stays empty and gets no line end.
        QCOMPARE(FieldList::contentsOf(QString()), QString());
        // The closing line end is dropped again, so the value returns as it was before contentsOf.
        QCOMPARE(FieldList::valueOf(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb"));
        QCOMPARE(FieldList::valueOf(QStringLiteral("a\rb")), QStringLiteral("a\nb"));
    }
};

QTEST_GUILESS_MAIN(TestContactRules)
#include "tst_contactrules.moc"
