#include "shell/recentlist.h"

#include <QTest>

class TestRecentList : public QObject
{
    Q_OBJECT
private slots:
    void newestFirstCappedAndCaseBlind()
    {
        RecentList list;
        QVERIFY(!list.add(QString()));
        for (int i = 1; i <= 11; ++i)
            QVERIFY(list.add(QStringLiteral("t%1").arg(i)));
        QCOMPARE(list.items().size(), 10);
        QCOMPARE(list.newest(), QStringLiteral("t11"));
        QCOMPARE(list.items().last(), QStringLiteral("t2")); // the oldest fell out

        // A repeat under another case neither moves nor respells the entry.
        QVERIFY(!list.add(QStringLiteral("T5")));
        QCOMPARE(list.items().indexOf(QStringLiteral("t5")), 6);
        QVERIFY(!list.items().contains(QStringLiteral("T5")));
        // Blanks are a text of their own.
        QVERIFY(list.add(QStringLiteral("   ")));
        QCOMPARE(list.newest(), QStringLiteral("   "));
    }
};

QTEST_GUILESS_MAIN(TestRecentList)
#include "tst_recentlist.moc"
