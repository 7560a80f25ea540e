/*
 * Exercises the writing and reading of DATAPACKET XML, mainly by round trip: a DataTable is
 * written to bytes or to a file, read back and compared by fields and values. Packets spelled out
 * by hand cover other layouts, Windows-1252 text and damage. The reader has two forms, one filling
 * a DataTable and one handing rows to a sink, and a data-driven test holds both to the same
 * outcome. Slots ending in _data supply the rows that Qt Test feeds to the slot of the same name.
 * Every test builds its own tables and temporary directory, so no state passes between them.
 */
#include "data/datapacket.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDataPacket : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsEveryType();
    void readsForeignPacket();
    void rejectsDamagedInput_data();
    void rejectsDamagedInput();
    void readsLegacyEncoding();
    void readsFileInPiecesAsWhole_data();
    void readsFileInPiecesAsWhole();
    void sortsAndLocates();
    void fileWriteIsAtomicAndReadable();
    void unpairedSurrogatesBecomeReplacementCharacters();
    void newFileIsOwnerOnly();
    void madeUpNamesAvoidFieldNames();
};

// Writes one row of telling values and one row of nulls, then reads both back from memory. A new
// field type belongs in the field list and, at the same position, in the first row, since values
// are matched to fields by order.
void TestDataPacket::roundTripsEveryType()
{
    // The last name holds a space and so cannot serve as an XML attribute name, yet it must come
    // back unchanged with the other fields.
    DataTable table({{QStringLiteral("Text"), FieldType::String, 40},
                     {QStringLiteral("Wide"), FieldType::WideString, 20},
                     {QStringLiteral("Small"), FieldType::SmallInt},
                     {QStringLiteral("Int"), FieldType::Integer},
                     {QStringLiteral("Big"), FieldType::LargeInt},
                     {QStringLiteral("Flag"), FieldType::Boolean},
                     {QStringLiteral("Real"), FieldType::Float},
                     {QStringLiteral("Money"), FieldType::Currency},
                     {QStringLiteral("Day"), FieldType::Date},
                     {QStringLiteral("At"), FieldType::Time},
                     {QStringLiteral("When"), FieldType::DateTime},
                     {QStringLiteral("Blob"), FieldType::Binary},
                     {QStringLiteral("Photo"), FieldType::Graphic},
                     {QStringLiteral("Memo"), FieldType::Memo},
                     {QStringLiteral("WMemo"), FieldType::WideMemo},
                     {QStringLiteral("Field Name"), FieldType::String}});
    // The length must be given: the array begins with a zero byte, and without the 6 it would be
    // taken as an empty C string.
    const QByteArray blob("\x00\x01\xFF<&\"", 6);
    // Values at the edges of what their types keep. 9007199254740993 is 2^53 + 1, which a double
    // would round to ...992, so the number may not pass through one. A raw tab or line break in an
    // XML attribute is read as a space, so these survive only if written as character references.
    // The clef lies outside the 16-bit range and takes a surrogate pair.
    table.appendRow({QStringLiteral("a \"quoted\" <tag> & line\nbreak\r\n\ttab"), QStringLiteral("Сonfirmation ü"),
                     qint64(-7), qint64(2147483647), qint64(9007199254740993LL), true, 0.1, 12.34,
                     QDate(1899, 12, 30), QTime(8, 0, 0, 546),
                     QDateTime(QDate(2025, 3, 30), QTime(2, 30, 0, 5), Qt::UTC), blob, QByteArray("PNG"),
                     QStringLiteral("memo\nÄ€"), QStringLiteral("wide 𝄞"), QStringLiteral("blank name")});
    table.appendRow({}); // all null

    const QByteArray bytes = writeDataPacket(table);
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    QCOMPARE(writeDataPacket(table), bytes); // deterministic

    DataTable read;
    const DataPacketReadResult result = readDataPacket(bytes, &read);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(read.fields(), table.fields());
    QCOMPARE(read.rowCount(), 2);
    // The second row is checked in each column, so a null that came back as 0, false or a non-null
    // empty text would fail.
    for (int f = 0; f < table.fieldCount(); ++f) {
        QCOMPARE(read.value(0, f), table.value(0, f));
        QVERIFY(read.value(1, f).isNull());
    }
}

void TestDataPacket::readsForeignPacket()
{
    // As another writer lays it out: extra PARAMS, RowState, lower-case names, fieldname.
    const QByteArray bytes =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\"/>"
        "<FIELD attrname=\"F2\" fieldname=\"Due Date\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"Notes\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\"/>"
        "</FIELDS><PARAMS DEFAULT_ORDER=\"1\" LCID=\"1033\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" ID=\"5\" F2=\"20021230T10:45:37000\" Notes=\"aGk=\"/>"
        "</ROWDATA></DATAPACKET>";
    // The second field takes its name from fieldname, "Due Date", while the row still keys the
    // value by attrname, "F2". Lookups by name ignore case, so "due date" gives index 1 and
    // "NOTES" finds "Notes".
    DataTable t;
    const auto r = readDataPacket(bytes, &t);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(t.fieldIndex(QStringLiteral("due date")), 1);
    QCOMPARE(t.value(0, 0).toLongLong(), 5);
    // The text ends in 37000, which is 37 seconds followed by 000 milliseconds with no separator.
    // The result is in UTC, so the machine's time zone has no effect.
    QCOMPARE(t.value(0, 1).toDateTime(), QDateTime(QDate(2002, 12, 30), QTime(10, 45, 37), Qt::UTC));
    // Despite its name, bin.hex carries Base64 here: "aGk=" decodes to the two bytes of "hi", and
    // the subtype Text turns them into a string.
    QCOMPARE(t.value(0, QStringLiteral("NOTES")).toString(), QStringLiteral("hi"));
}

void TestDataPacket::rejectsDamagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A good start that stops after METADATA. Rows built on it are faulty only in what they
    // append.
    const QByteArray head = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/></FIELDS></METADATA>";
    QTest::newRow("empty") << QByteArray();
    // This too holds zero bytes, so its length of 9 is spelled out to keep the bytes behind the
    // first zero.
    QTest::newRow("binary junk") << QByteArray("\x96\x19\x00\x00\x03\x00\x00\x00\xff", 9);
    QTest::newRow("other root") << QByteArray("<html><body/></html>");
    QTest::newRow("no fields") << QByteArray("<DATAPACKET><ROWDATA/></DATAPACKET>");
    // This input breaks off inside a tag, the next one between two tags. Both hold a complete good
    // row first, so a reader that returned what it had so far would be caught.
    QTest::newRow("truncated") << (head + "<ROWDATA><ROW N=\"1\"/><RO");
    QTest::newRow("unclosed") << (head + "<ROWDATA><ROW N=\"1\"/>");
    QTest::newRow("bad int") << (head + "<ROWDATA><ROW N=\"x\"/></ROWDATA></DATAPACKET>");
    // The row itself is good but stands directly under DATAPACKET, with no ROWDATA around it.
    QTest::newRow("row outside") << (head + "<ROW N=\"1\"/></DATAPACKET>");
    QTest::newRow("unknown type")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"nested\"/></FIELDS>"
                      "</METADATA><ROWDATA/></DATAPACKET>");
    QTest::newRow("nameless field")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>");
    // The names differ only in case. As lookups ignore case, one of the two fields could not be
    // found by name.
    QTest::newRow("duplicate field")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                      "<FIELD attrname=\"n\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>");
    QTest::newRow("bad base64")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"B\" fieldtype=\"bin.hex\"/></FIELDS>"
                      "</METADATA><ROWDATA><ROW B=\"!!!\"/></ROWDATA></DATAPACKET>");
    // Eight digits in the right form, but there is no 30 February: checking the pattern alone
    // would let it pass.
    QTest::newRow("bad date")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"D\" fieldtype=\"date\"/></FIELDS>"
                      "</METADATA><ROWDATA><ROW D=\"20250230\"/></ROWDATA></DATAPACKET>");
    // Each entity repeats the one before ten times: a is 10 characters, b 100, c 1,000, d 10,000
    // and e 100,000, so ten times e makes a value of 1,000,000 characters from a few hundred
    // bytes. Field and row are otherwise in order, so the refusal has to come from the entities.
    QTest::newRow("entity bomb")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
                      "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\"/></FIELDS>"
                      "</METADATA><ROWDATA><ROW S=\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"/></ROWDATA></DATAPACKET>");
}

void TestDataPacket::rejectsDamagedInput()
{
    QFETCH(QByteArray, bytes);
    // The target starts with known content, so a failed read that clears or partly fills it is
    // noticed.
    DataTable t({{QStringLiteral("Kept"), FieldType::String}});
    t.appendRow({QStringLiteral("x")});
    const auto r = readDataPacket(bytes, &t);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(t.fieldCount(), 1); // untouched
    // Several of the packets declare a single field as well, so the field count alone would not
    // reveal a replaced table. The value does: a half-read "truncated" packet would give 1 here.
    QCOMPARE(t.value(0, 0).toString(), QStringLiteral("x"));
}

void TestDataPacket::readsLegacyEncoding()
{
    // There is no encoding declaration, and E9 followed by a space is not valid UTF-8, so the
    // reader falls back to Windows-1252. Byte 80 tells that code page from Latin-1: it is the euro
    // sign in the first and a control character in the second.
    const QByteArray bytes = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\"/></FIELDS>"
                             "</METADATA><ROWDATA><ROW S=\"caf\xE9 \x80\"/></ROWDATA></DATAPACKET>";
    DataTable t;
    const auto r = readDataPacket(bytes, &t);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.legacyEncoding);
    QCOMPARE(t.value(0, 0).toString(), QStringLiteral("café €"));
}

namespace {

// The rows a piece-by-piece reading gives, gathered as a table.
struct GatheredRows : DataPacketSink
{
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    int fieldCalls = 0;
    void setFields(const QList<FieldDef> &given) override
    {
        fields = given;
        ++fieldCalls;
    }
    // The list comes as a non-const reference. Appending copies it, so whatever the caller does
    // with its list afterwards leaves the gathered rows alone.
    void addRow(QVariantList &values) override { rows.append(values); }
};

// Filler of 1 MiB, the size of a piece. Whatever follows it in a file therefore lies beyond the
// first piece; as Base64 it is longer still, 1,398,104 characters.
QByteArray onePiece() { return QByteArray(1024 * 1024, 'x'); }

} // namespace

void TestDataPacket::readsFileInPiecesAsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray head = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"S\" fieldtype=\"string\"/>"
                            "<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS></METADATA><ROWDATA>";
    const QByteArray tail = "</ROWDATA></DATAPACKET>";
    // A character of two, three and four bytes across the end of the first piece (1 MiB), at each
    // of its bytes.
    const QByteArray characters[] = {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};
    for (const QByteArray &character : characters) {
        // Runs from one byte to all but one, so the character is really split each time: one case
        // for two bytes, two for three and three for four.
        for (int before = 1; before < character.size(); ++before) {
            QByteArray bytes = head + "<ROW S=\"";
            // What is there already, the padding and the "before" bytes add up to exactly 1 MiB.
            // With the three-byte character and before = 1, E2 is the last byte of the first piece
            // and 82 AC open the second.
            bytes += QByteArray(1024 * 1024 - bytes.size() - before, 'a') + character + "\"/>" + tail;
            QTest::addRow("%d-byte character, %d byte(s) in the first piece", int(character.size()), before) << bytes;
        }
    }
    QTest::newRow("mark") << QByteArray("\xEF\xBB\xBF" + head + "<ROW S=\"\xC3\xA4\"/>" + tail);
    // A byte that is not UTF-8 after the first piece makes the whole file Windows-1252, the UTF-8
    // of the first piece too.
    QTest::newRow("legacy after the first piece")
        << QByteArray(head + "<ROW S=\"\xC3\xA4\" M=\"" + onePiece().toBase64() + "\"/><ROW S=\"caf\xE9\"/>" + tail);
    // The reverse order: the E9 comes early, and the valid UTF-8 pair in the later row must still
    // be read as two Windows-1252 characters.
    QTest::newRow("legacy in the first piece")
        << QByteArray(head + "<ROW S=\"caf\xE9\" M=\"" + onePiece().toBase64() + "\"/><ROW S=\"\xC3\xA4\"/>" + tail);
    QTest::newRow("no rows") << QByteArray(head + tail);
    // A second METADATA adds a field when a row has already been read. No outcome is laid down
    // here, only that both readings agree on it.
    QTest::newRow("fields after rows")
        << QByteArray(head + "<ROW S=\"1\"/></ROWDATA><METADATA><FIELDS><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
                             "</FIELDS></METADATA><ROWDATA><ROW S=\"2\" N=\"2\"/>" + tail);
    QTest::newRow("empty") << QByteArray();
    // In this row and the bad value and damage below, a complete good row of over 1 MiB comes
    // before the fault.
    QTest::newRow("truncated in a later piece") << QByteArray(head + "<ROW S=\"" + onePiece() + "\"/><RO");
    QTest::newRow("bad value in a later piece")
        << QByteArray(head + "<ROW S=\"" + onePiece() + "\"/><ROW M=\"!!\"/>" + tail);
    QTest::newRow("damaged in a later piece") << QByteArray(head + "<ROW S=\"" + onePiece() + "\"/><ROW S=\"<\"/>" + tail);
}

// The reading from memory serves as the reference for the reading from the file, so an input needs
// no expected result of its own.
void TestDataPacket::readsFileInPiecesAsWhole()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.cds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing flushes what is still buffered. Without it the reader, which opens the file by path,
    // could find it cut short.
    file.close();
    DataTable whole;
    const DataPacketReadResult expected = readDataPacket(bytes, &whole);
    GatheredRows pieces;
    const DataPacketReadResult read = readDataPacketFile(path, pieces);
    QCOMPARE(read.ok, expected.ok);
    QCOMPARE(read.error, expected.error);
    QCOMPARE(read.legacyEncoding, expected.legacyEncoding);
    // After a failure the sink may hold rows handed over before the fault, so only the result is
    // compared.
    if (!expected.ok)
        return;
    QCOMPARE(pieces.fields, whole.fields());
    QCOMPARE(pieces.rows.size(), whole.rowCount());
    // value(f) gives a null QVariant past the end of a list, so a gathered row shorter than the
    // field list counts as null there and does not go out of range.
    for (int row = 0; row < whole.rowCount(); ++row)
        for (int f = 0; f < whole.fieldCount(); ++f)
            QCOMPARE(pieces.rows.at(row).value(f), whole.value(row, f));
}

void TestDataPacket::sortsAndLocates()
{
    DataTable t({{QStringLiteral("Name"), FieldType::String}, {QStringLiteral("N"), FieldType::Integer}});
    t.appendRow({QStringLiteral("b"), qint64(2)});
    t.appendRow({QStringLiteral("A"), qint64(1)});
    t.appendRow({QVariant(), qint64(3)});
    t.appendRow({QStringLiteral("a"), qint64(4)});
    t.sort({{0, false, Qt::CaseInsensitive}});
    QCOMPARE(t.value(0, 1).toLongLong(), 3); // null first
    QCOMPARE(t.value(1, 1).toLongLong(), 1); // stable among equal "A"/"a"
    QCOMPARE(t.value(2, 1).toLongLong(), 4);
    // Descending by number the rows are 4, 3, 2, 1, with the names "a", null, "b", "A". The row
    // indexes expected below rest on this order.
    t.sort({{1, true}});
    QCOMPARE(t.value(0, 1).toLongLong(), 4);
    QCOMPARE(t.locate(0, QStringLiteral("a")), 0);
    QCOMPARE(t.locate(0, QStringLiteral("A")), 3);
    // The last argument is the row to start from. Ignoring case, row 0 would match "a"; starting
    // at 1 skips it, passes the null and "b", and finds row 3.
    QCOMPARE(t.locate(0, QStringLiteral("A"), Qt::CaseInsensitive, 1), 3);
    QCOMPARE(t.locate(0, QStringLiteral("c")), -1);
    QCOMPARE(t.locate(1, qint64(2)), 2);
}

void TestDataPacket::fileWriteIsAtomicAndReadable()
{
    QTemporaryDir dir;
    DataTable t({{QStringLiteral("Name"), FieldType::String}});
    t.appendRow({QStringLiteral("x")});
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QVERIFY(writeDataPacketFile(path, t));
    DataTable back;
    QVERIFY(readDataPacketFile(path, &back).ok);
    QCOMPARE(back.value(0, 0).toString(), QStringLiteral("x"));
    QString error;
    // The writer does not create the missing folder: it returns false and explains why through the
    // optional error pointer.
    QVERIFY(!writeDataPacketFile(dir.filePath(QStringLiteral("missing/t.xml")), t, &error));
    QVERIFY(!error.isEmpty());
    const auto missing = readDataPacketFile(dir.filePath(QStringLiteral("none.xml")), &back);
    QVERIFY(!missing.ok);
}

void TestDataPacket::unpairedSurrogatesBecomeReplacementCharacters()
{
    DataTable t({{QStringLiteral("Name"), FieldType::String},
                 {QStringLiteral("Memo"), FieldType::Memo},
                 {QStringLiteral("Wide"), FieldType::WideMemo}});
    // The pair works out as 0x10000 + 0x34 * 0x400 + 0x11E = 0x1D11E. Either half alone is no
    // character and has no valid form in UTF-8.
    const QChar high(0xD834), low(0xDD1E); // together: U+1D11E
    const QString pair = QString(high) + low;
    // Three different breaks: a high half before an ordinary letter, a low half with none before
    // it, and a high half at the very end, where there is no next character to look at. Each
    // becomes one U+FFFD, so the length stays 6.
    const QString broken = QStringLiteral("a") + high + QStringLiteral("b") + low + QStringLiteral("c") + high;
    const QString mended = QStringLiteral("a\uFFFDb\uFFFDc\uFFFD");
    t.appendRow({broken, broken, broken});
    t.appendRow({QStringLiteral("after ") + pair, QStringLiteral("ü"), pair}); // the rest of the file is intact

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QString error;
    QVERIFY2(writeDataPacketFile(path, t, &error), qPrintable(error));
    DataTable back;
    const auto r = readDataPacketFile(path, &back);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(back.rowCount(), 2);
    for (int f = 0; f < 3; ++f)
        QCOMPARE(back.value(0, f).toString(), mended);
    QCOMPARE(back.value(1, 0).toString(), QStringLiteral("after ") + pair);
    QCOMPARE(back.value(1, 1).toString(), QStringLiteral("ü"));
    QCOMPARE(back.value(1, 2).toString(), pair);

    // A foreign file's WideMemo holding a lone surrogate reads as U+FFFD too.
    const QByteArray utf16("x\0\x00\xD8y\0", 6);
    const QByteArray foreign = "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"W\" fieldtype=\"bin.hex\" "
                               "SUBTYPE=\"WideText\"/></FIELDS></METADATA><ROWDATA><ROW W=\""
        + utf16.toBase64() + "\"/></ROWDATA></DATAPACKET>";
    // The same table is used again, so a successful read has to replace the two rows it held.
    const auto w = readDataPacket(foreign, &back);
    QVERIFY2(w.ok, qPrintable(w.error));
    QCOMPARE(back.value(0, 0).toString(), QStringLiteral("x\uFFFDy"));
}

void TestDataPacket::newFileIsOwnerOnly()
{
    QTemporaryDir dir;
    DataTable t({{QStringLiteral("Name"), FieldType::String}});
    t.appendRow({QStringLiteral("x")});
    const QString path = dir.filePath(QStringLiteral("new.xml"));
    QVERIFY(writeDataPacketFile(path, t));
    // All six group and other bits. Masking with them leaves out the owner's bits: mode 0600
    // passes, while 0644 fails on the two read bits.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);

    // A file that exists keeps the permissions its owner gave it.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // A new file lacks the group bit, as checked above. Finding it after this second write shows
    // that it was carried over and not reset to the default for new files.
    QVERIFY(writeDataPacketFile(path, t));
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadGroup);
}

// Names that are no XML names get a made-up attribute; a field may already bear that name.
void TestDataPacket::madeUpNamesAvoidFieldNames()
{
    // "%Complete" and "Phone (WORK)" cannot be attribute names, while "F2_" and "f2__" can and
    // differ in case as well. Were a made-up name to equal one in use, a ROW would bear the same
    // attribute twice, which is not well-formed XML.
    DataTable table({{QStringLiteral("F2_"), FieldType::Memo},
                     {QStringLiteral("%Complete"), FieldType::String, 3},
                     {QStringLiteral("f2__"), FieldType::Memo},
                     {QStringLiteral("Phone (WORK)"), FieldType::Memo}});
    table.appendRow({QStringLiteral("a"), QStringLiteral("50"), QStringLiteral("b"), QStringLiteral("c")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QVERIFY(writeDataPacketFile(path, table));
    DataTable back;
    QVERIFY(readDataPacketFile(path, &back).ok);
    // The fields must return under their real names, not the made-up ones.
    QCOMPARE(back.fields(), table.fields());
    for (int f = 0; f < table.fieldCount(); ++f)
        QCOMPARE(back.value(0, f), table.value(0, f));
}

// The guiless main needs no display. The moc include has to follow because a class with Q_OBJECT
// is defined in this source file.
QTEST_GUILESS_MAIN(TestDataPacket)
#include "tst_datapacket.moc"
