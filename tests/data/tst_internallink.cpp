/*
 * Checks the text form of a link to a record: a fixed prefix, a digit for the kind, one separator
 * character and a decimal id. A table of texts feeds one test, and each row states whether the
 * text names a kind, which one, and which id comes out. Two levels of failure are kept apart: a
 * text that names no kind gives an empty result, while a known kind with an unusable id gives a
 * target whose id is empty.
 */
#include "data/internallink.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestInternalLink : public QObject
{
    Q_OBJECT
private slots:
    void makeAndRecognise();
    void parse_data();
    void parse();
    void exportAddress();
};

void TestInternalLink::makeAndRecognise()
{
    QCOMPARE(InternalLink::make(RecordKind::Address, 27), QStringLiteral("AmbrDB-3-27"));
    // Only the prefix counts here, so the bare prefix passes although parse() gives nothing for
    // the same text.
    QVERIFY(InternalLink::isInternal(QStringLiteral("AmbrDB-")));
    QVERIFY(!InternalLink::isInternal(QStringLiteral("ambrdb-5-12")));
    QVERIFY(!InternalLink::isInternal(QStringLiteral(" AmbrDB-5-12")));
    for (RecordKind kind : {RecordKind::Appointment, RecordKind::Address, RecordKind::Password, RecordKind::Note}) {
        const auto target = InternalLink::parse(InternalLink::make(kind, 9));
        QVERIFY(target);
        QCOMPARE(target->kind, kind);
        QCOMPARE(target->id, std::optional<qint64>(9));
    }
}

void TestInternalLink::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("internal"); // names a kind of record
    QTest::addColumn<int>("kind");
    QTest::addColumn<std::optional<qint64>>("id");
    const std::optional<qint64> none;
    QTest::newRow("note") << "AmbrDB-5-12" << true << 5 << std::optional<qint64>(12);
    QTest::newRow("any separator") << "AmbrDB-5x12" << true << 5 << std::optional<qint64>(12);
    QTest::newRow("leading zero") << "AmbrDB-4-007" << true << 4 << std::optional<qint64>(7);
    // Eighteen nines stay below the qint64 limit of 9223372036854775807, so an id of up to 18
    // digits cannot overflow.
    QTest::newRow("largest") << "AmbrDB-1-999999999999999999" << true << 1 << std::optional<qint64>(999999999999999999);
    QTest::newRow("trailing letters") << "AmbrDB-5-12abc" << true << 5 << none;
    QTest::newRow("no id") << "AmbrDB-5-" << true << 5 << none;
    QTest::newRow("no separator") << "AmbrDB-5" << true << 5 << none;
    QTest::newRow("zero") << "AmbrDB-5-0" << true << 5 << none;
    QTest::newRow("negative") << "AmbrDB-5--3" << true << 5 << none;
    QTest::newRow("plus") << "AmbrDB-5-+3" << true << 5 << none;
    QTest::newRow("blank") << "AmbrDB-5- 3" << true << 5 << none;
    QTest::newRow("30 digits") << "AmbrDB-5-" + QString(30, QLatin1Char('9')) << true << 5 << none;
    QTest::newRow("line break") << "AmbrDB-5-12\n" << true << 5 << none;
    QTest::newRow("sql") << "AmbrDB-1-0 or 1=1" << true << 1 << none;
    // Unicode classes U+0661 and U+0662 as decimal digits, so a test with QChar::isDigit would let
    // them through; just 0 to 9 may count.
    QTest::newRow("arabic digits") << QStringLiteral("AmbrDB-5-\u0661\u0662") << true << 5 << none;
    QTest::newRow("long") << "AmbrDB-3-" + QString(10000, QLatin1Char('1')) << true << 3 << none;
    // 2 lies between valid kinds but names none, so a check of the range 1 to 5 would not be
    // enough.
    QTest::newRow("kind 2") << "AmbrDB-2-12" << false << 0 << none;
    QTest::newRow("bare prefix") << "AmbrDB-" << false << 0 << none;
    QTest::newRow("lower case") << "ambrdb-5-12" << false << 0 << none;
    QTest::newRow("web") << "http://x.org" << false << 0 << none;
}

void TestInternalLink::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, internal);
    QFETCH(int, kind);
    QFETCH(std::optional<qint64>, id);
    const auto target = InternalLink::parse(text);
    QCOMPARE(target.has_value(), internal);
    // Rows without a kind carry 0 and an empty id as fillers, which must not be compared; reading
    // through an empty optional would be undefined.
    if (!target)
        return;
    QCOMPARE(int(target->kind), kind);
    QCOMPARE(target->id, id);
}

void TestInternalLink::exportAddress()
{
    QCOMPARE(InternalLink::exportAddress(QStringLiteral("AmbrDB-5-12")), QString());
    QCOMPARE(InternalLink::exportAddress(QStringLiteral("http://x.org")), QStringLiteral("http://x.org"));
}

QTEST_GUILESS_MAIN(TestInternalLink)
#include "tst_internallink.moc"
