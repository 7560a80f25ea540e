/*
 * Compares a packed table with the plain DataTable, which serves as the reference. Rows go into
 * the plain table first and are read back from it to fill the packed one, so both start from the
 * same values. The tests then require equal values, null states and types, and the same row order
 * after sorting, ties included. Columns added to a table that already has rows are checked on
 * their own.
 */
#include "data/packedtable.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>

Q_DECLARE_METATYPE(SortKey)

class TestPackedTable : public QObject
{
    Q_OBJECT

private slots:
    void holdsValuesAsDataTable();
    void fieldAddedLaterIsNull();
    void sortsAsDataTable_data();
    void sortsAsDataTable();
};

namespace {

// The rows in holdsValuesAsDataTable list their values in this order, and WMemo is expected at
// index 13, so a new field belongs at the end together with a value in each filled row.
QList<FieldDef> everyType()
{
    return {{QStringLiteral("Text"), FieldType::String},     {QStringLiteral("Wide"), FieldType::WideString},
            {QStringLiteral("Small"), FieldType::SmallInt},  {QStringLiteral("Big"), FieldType::LargeInt},
            {QStringLiteral("Flag"), FieldType::Boolean},    {QStringLiteral("Real"), FieldType::Float},
            {QStringLiteral("Money"), FieldType::Currency},  {QStringLiteral("Day"), FieldType::Date},
            {QStringLiteral("At"), FieldType::Time},         {QStringLiteral("When"), FieldType::DateTime},
            {QStringLiteral("Blob"), FieldType::Binary},     {QStringLiteral("Photo"), FieldType::Graphic},
            {QStringLiteral("Memo"), FieldType::Memo},       {QStringLiteral("WMemo"), FieldType::WideMemo}};
}

} // namespace

void TestPackedTable::holdsValuesAsDataTable()
{
    DataTable plain(everyType());
    // Text of up to seven UTF-8 bytes lies in the cell, longer text in a block, the largest in a
    // block of its own.
    const QString large(300 * 1024, QLatin1Char('x'));
    // Values chosen for their edges: 7 and 8 bytes of text lie on either side of the in-cell
    // limit, -9007199254740993 is one past what a double holds exactly, the date in 1960 lies
    // before the Unix epoch, and the byte array starts with a zero byte, where a C string would
    // end.
    plain.appendRow({QStringLiteral("1234567"), QStringLiteral("12345678"), qint64(-7), qint64(-9007199254740993LL),
                     true, -0.1, 12.34, QDate(1899, 12, 30), QTime(23, 59, 59, 999),
                     QDateTime(QDate(1960, 3, 30), QTime(2, 30, 0, 5), Qt::UTC), QByteArray("\x00\x01\xFF", 3),
                     QByteArray(100, '\0'), QStringLiteral("memo\r\nÄ€"), QStringLiteral("wide 𝄞")});
    plain.appendRow({}); // all null
    // Empty text, empty bytes, zero, false and midnight must stay distinct from the nulls of the
    // row above. 03:14:08 on 2038-01-19 is 2147483648 seconds after 1970, one more than a signed
    // 32-bit number can hold.
    plain.appendRow({QString(""), large, qint64(0), qint64(0), false, 0.0, 0.0, QDate(2038, 1, 19), QTime(0, 0),
                     QDateTime(QDate(2038, 1, 19), QTime(3, 14, 8), Qt::UTC), QByteArray(""), QByteArray(8, 'p'),
                     QStringLiteral("ü"), large + QStringLiteral("y")});
    PackedTable packed(plain.fields());
    for (int row = 0; row < plain.rowCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < plain.fieldCount(); ++f)
            values.append(plain.value(row, f));
        packed.appendRow(values);
    }
    QCOMPARE(packed.fields(), plain.fields());
    QCOMPARE(packed.rowCount(), plain.rowCount());
    QCOMPARE(packed.fieldIndex(QStringLiteral("wmemo")), 13);
    for (int row = 0; row < plain.rowCount(); ++row) {
        for (int f = 0; f < plain.fieldCount(); ++f) {
            const QVariant value = packed.value(row, f);
            // Null state and type are compared separately because comparing the values is too
            // lenient: a null and an empty QString are equal, and so are numbers of different
            // integer types.
            QCOMPARE(value.isNull(), plain.value(row, f).isNull());
            QCOMPARE(value.typeId(), plain.value(row, f).typeId());
            QCOMPARE(value, plain.value(row, f));
        }
    }
}

void TestPackedTable::fieldAddedLaterIsNull()
{
    PackedTable table({{QStringLiteral("A"), FieldType::String}});
    table.appendRow({QStringLiteral("first")});
    table.addField({QStringLiteral("B"), FieldType::Integer});
    table.addField({QStringLiteral("C"), FieldType::String});
    table.appendRow({QStringLiteral("second"), qint64(2), QStringLiteral("two")});
    // The first row was written when the table had one column, so both later columns must read as
    // null for it and not as 0 or stray bytes.
    QVERIFY(table.value(0, 1).isNull());
    QVERIFY(table.value(0, 2).isNull());
    QCOMPARE(table.value(1, 1), QVariant(qint64(2)));
    QCOMPARE(table.value(1, 2), QVariant(QStringLiteral("two")));
}

void TestPackedTable::sortsAsDataTable_data()
{
    QTest::addColumn<QList<SortKey>>("keys");
    // A key gives the column index in the table of sortsAsDataTable, then whether to sort
    // descending, then the case sensitivity.
    QTest::newRow("text") << QList<SortKey>{{0}};
    QTest::newRow("text descending") << QList<SortKey>{{0, true}};
    QTest::newRow("text regardless of case") << QList<SortKey>{{0, false, Qt::CaseInsensitive}};
    // The number column has just five values and null, so over 400 rows the second key has many
    // ties to settle.
    QTest::newRow("number, then text") << QList<SortKey>{{1}, {0}};
    QTest::newRow("moment, then number descending") << QList<SortKey>{{2}, {1, true}};
    QTest::newRow("day") << QList<SortKey>{{3}};
    QTest::newRow("real") << QList<SortKey>{{4}};
    QTest::newRow("bytes") << QList<SortKey>{{5}};
}

void TestPackedTable::sortsAsDataTable()
{
    QFETCH(QList<SortKey>, keys);
    // Text from pieces that order differently as UTF-8 bytes, code points and UTF-16 units: the
    // order is QString's (UTF-16), where U+E000..U+FFFF come after the characters beyond U+FFFF.
    const QStringList pieces = {QString(),          QStringLiteral("a"),  QStringLiteral("A"), QStringLiteral("z"),
                                QStringLiteral("ä"), QStringLiteral("Ä"), QStringLiteral("€"), QStringLiteral("\uE000"),
                                QStringLiteral("\uFFFD"), QStringLiteral("𝄞"), QStringLiteral("😀"),
                                QStringLiteral("long enough to leave the cell")};
    DataTable plain({{QStringLiteral("T"), FieldType::String}, {QStringLiteral("N"), FieldType::Integer},
                     {QStringLiteral("M"), FieldType::DateTime}, {QStringLiteral("D"), FieldType::Date},
                     {QStringLiteral("R"), FieldType::Float}, {QStringLiteral("B"), FieldType::Binary},
                     {QStringLiteral("Row"), FieldType::Integer}});
    // The fixed seed gives the same rows on each run, so a failure can be repeated. Adding or
    // moving a call of pick() shifts the values drawn after it.
    QRandomGenerator random(86);
    const auto pick = [&random](int count) { return int(random.bounded(count)); };
    for (int row = 0; row < 400; ++row) {
        QString text;
        // pick(3) gives 0 to 2 and the loop runs down to 0, so a text has one to three pieces; one
        // of them may be the empty string.
        for (int k = pick(3); k >= 0; --k)
            text += pieces.at(pick(int(pieces.size())));
        const auto orNull = [&](QVariant value) { return pick(8) == 0 ? QVariant() : value; };
        // The narrow ranges force ties and cross zero points: the times run from 23:00 to 00:30
        // around the start of 1970, the days from 1999-12-30 to 2000-01-02, the reals from -0.5 to
        // 0.5. The last column numbers the rows and is never null.
        plain.appendRow({row % 9 == 0 ? QVariant() : QVariant(text), orNull(qint64(pick(5) - 2)),
                         orNull(QDateTime(QDate(1969, 12, 31), QTime(23, 0), Qt::UTC).addSecs(pick(4) * 1800)),
                         orNull(QDate(2000, 1, 1).addDays(pick(4) - 2)), orNull(double(pick(5)) / 4 - 0.5),
                         orNull(text.toUtf8()), qint64(row)});
    }
    PackedTable packed(plain.fields());
    for (int row = 0; row < plain.rowCount(); ++row) {
        QVariantList values;
        for (int f = 0; f < plain.fieldCount(); ++f)
            values.append(plain.value(row, f));
        packed.appendRow(values);
    }
    // Column 6 is unique per row, so this compares the order itself: rows with equal keys must
    // also come out in the same sequence in both tables.
    const auto sameOrder = [&] {
        for (int row = 0; row < plain.rowCount(); ++row)
            if (packed.value(row, 6) != plain.value(row, 6))
                return false;
        return true;
    };
    plain.sort(keys);
    packed.sort(keys);
    QVERIFY(sameOrder());
    // Sorting again starts from the order reached.
    plain.sort({{1}});
    packed.sort({{1}});
    QVERIFY(sameOrder());
}

QTEST_GUILESS_MAIN(TestPackedTable)
#include "tst_packedtable.moc"
