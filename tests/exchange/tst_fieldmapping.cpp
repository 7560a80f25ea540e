/*
 * Drives FieldMapping the way a mapping page would: enter a kind with its source names, select,
 * add, delete, clear. After each step the pairs, the unpaired lists and the can... queries are
 * compared with the expected state. Every data row gets a fresh mapping, so rows cannot influence
 * each other, whereas addDeleteAndClear is one long sequence in which each check builds on the
 * steps before it.
 */
#include "exchange/fieldmapping.h"

#include <QtTest>

class TestFieldMapping : public QObject
{
    Q_OBJECT

private slots:
    void pairsEqualNamesOnEntering_data()
    {
        // The enum travels as int, which needs no metatype declaration, and is cast back at the
        // call of enter.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("pairs");
        QTest::addColumn<QStringList>("unpaired");
        // Case, a leading blank and a trailing digit each prevent a match. Both the pairs and the
        // leftovers keep the order of the sources.
        QTest::newRow("exact text only") << int(ImportKind::Notes)
                                         << QStringList{"title", " Title", "Title1", "Title", "Text"}
                                         << QStringList{"Title -> Title", "Text -> Text"}
                                         << QStringList{"title", " Title", "Title1"};
        QTest::newRow("the date and time names pair themselves")
            << int(ImportKind::Appointments) << QStringList{"BeginDate", "BeginTime", "EndDate", "EndTime", "Where"}
            << QStringList{"BeginDate -> BeginDate", "BeginTime -> BeginTime", "EndDate -> EndDate", "EndTime -> EndTime"}
            << QStringList{"Where"};
        // The first "Title" takes the destination, so the second finds it gone and remains an
        // unpaired source.
        QTest::newRow("a destination pairs once") << int(ImportKind::Passwords) << QStringList{"Title", "Title"}
                                                  << QStringList{"Title -> Title"} << QStringList{"Title"};
    }
    void pairsEqualNamesOnEntering()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, pairs);
        QFETCH(QStringList, unpaired);
        FieldMapping mapping;
        mapping.enter(ImportKind(kind), sources);
        QCOMPARE(mapping.pairLines(), pairs);
        QCOMPARE(mapping.unpairedSources(), unpaired);
        // Both name lists have one length even when sources are left over: in the first row five
        // names enter and only two pair.
        QCOMPARE(mapping.sourceFieldNames().size(), mapping.destinationFieldNames().size());
        // Automatic pairing leaves no selection behind, so add and delete stay closed. Clear needs
        // no selection, only a pair.
        QVERIFY(!mapping.canAdd());
        QVERIFY(!mapping.canDelete());
        QCOMPARE(mapping.canClear(), !pairs.isEmpty());
    }

    void destinationsAreSorted()
    {
        FieldMapping mapping;
        // Without sources nothing can pair, so the full destination list is visible. The percent
        // sign sorts before the letters.
        mapping.enter(ImportKind::Appointments, {});
        QCOMPARE(mapping.unpairedDestinations(), (QStringList{"%Complete", "BeginDate", "BeginTime", "Description",
                                                              "EndDate", "EndTime", "Task"}));
    }

    void checksTheNeedsOfTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("expected");
        // Both names pair, so the result is not NothingPaired; the missing dates and times alone
        // hold this kind back.
        QTest::newRow("appointments without dates")
            << int(ImportKind::Appointments) << QStringList{"Task", "Description"} << int(FieldMapping::Check::DateTimesMissing);
        QTest::newRow("appointments with dates")
            << int(ImportKind::Appointments) << QStringList{"BeginDate", "BeginTime", "EndDate", "EndTime"}
            << int(FieldMapping::Check::Ready);
        QTest::newRow("address book, no pair")
            << int(ImportKind::AddressBook) << QStringList{"Phone", "Street"} << int(FieldMapping::Check::NothingPaired);
        QTest::newRow("notes, one pair") << int(ImportKind::Notes) << QStringList{"Text"} << int(FieldMapping::Check::Ready);
    }
    void checksTheNeedsOfTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, sources);
        QFETCH(int, expected);
        FieldMapping mapping;
        mapping.enter(ImportKind(kind), sources);
        QCOMPARE(int(mapping.check()), expected);
    }

    void addDeleteAndClear()
    {
        FieldMapping mapping;
        mapping.enter(ImportKind::Passwords, {"Site", "Login", "Secret", "Other"});
        // Four sources and six destinations are free, yet add refuses because neither side is
        // selected.
        QVERIFY(!mapping.add());
        const auto pairBy = [&mapping](const QString &source, const QString &destination) {
            // The index is looked up afresh each time because add shortens the lists: once "Site"
            // is paired, "Login" moves from index 1 to 0.
            mapping.selectSource(int(mapping.unpairedSources().indexOf(source)));
            QVERIFY(!mapping.canAdd());
            mapping.selectDestination(int(mapping.unpairedDestinations().indexOf(destination)));
            QVERIFY(mapping.canAdd());
            QVERIFY(mapping.add());
            // Add drops both selections, -1 meaning none, so an old index cannot point at a
            // different name in the shortened lists.
            QCOMPARE(mapping.selectedSource(), -1);
            QCOMPARE(mapping.selectedDestination(), -1);
            QVERIFY(mapping.canClear());
        };
        pairBy("Site", "Location");
        pairBy("Login", "UserName");
        pairBy("Secret", "Password");
        QCOMPARE(mapping.pairLines(), (QStringList{"Site -> Location", "Login -> UserName", "Secret -> Password"}));

        // Delete: the source goes to the end, the destination back to its sorted place.
        mapping.selectPair(0);
        QVERIFY(mapping.canDelete());
        QVERIFY(mapping.deleteSelected());
        QVERIFY(!mapping.canDelete());
        QCOMPARE(mapping.unpairedSources(), (QStringList{"Other", "Site"}));
        QCOMPARE(mapping.unpairedDestinations(), (QStringList{"AccountID", "Description", "Location", "Title"}));
        // Two of the three pairs remain, so clear stays open although delete has closed with the
        // selection.
        QVERIFY(mapping.canClear());

        // Clear: every pair given back in pair order.
        mapping.clear();
        // "Site" keeps the place the delete gave it; "Login" and "Secret" are appended behind it.
        QCOMPARE(mapping.unpairedSources(), (QStringList{"Other", "Site", "Login", "Secret"}));
        QCOMPARE(mapping.unpairedDestinations(),
                 (QStringList{"AccountID", "Description", "Location", "Password", "Title", "UserName"}));
        QVERIFY(mapping.pairLines().isEmpty());
        QVERIFY(!mapping.canClear() && !mapping.canAdd() && !mapping.canDelete());
        QCOMPARE(int(mapping.check()), int(FieldMapping::Check::NothingPaired));
    }
};

QTEST_GUILESS_MAIN(TestFieldMapping)
#include "tst_fieldmapping.moc"
