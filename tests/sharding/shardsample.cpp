#include <QTest>

// Not a test of the program: rows of the kinds the test programs have, for the check that their
// parts run each row once.
class ShardSample : public QObject
{
    Q_OBJECT

private slots:
    void plain() {}
    void rows_data()
    {
        QTest::addColumn<int>("n");
        for (const char *tag : {"A4, 600 dpi", "a:b", "trailing ", "(brackets)", "quote ' and \"", "tag*", "x"})
            QTest::newRow(tag) << 1;
    }
    void rows() {}
    void sameTags_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("same") << 1;
        QTest::newRow("same") << 2;
    }
    void sameTags() {}
    void noRows_data() { QTest::addColumn<int>("n"); }
    void noRows() {}
    void last() {}
};

QTEST_GUILESS_MAIN(ShardSample)
#include "shardsample.moc"
