/*
 * Feeds delimited text to the reader, from memory or from temporary files, and compares the table
 * and status that come out. In-memory cases mostly go through one helper that starts the reader
 * and steps it until it reports no more, while file cases use the one-call read. Another helper
 * turns a table into plain lines, so a single list comparison covers column names, padding and
 * cell text. The later tests hold a reader or table directly, to check slicing, memory use and the
 * release of rows already consumed. The tests share nothing but the default locale, which is set
 * before the first of them.
 */
#include "data/exportrules.h"
#include "exchange/delimitedreader.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The table as lines: the header first, then each record, cells joined by "|" and padded to
// the table's width.
QStringList flatten(const DelimitedTable &table)
{
    // A cell containing the joining bar would look like two cells here, so the expected lists use
    // none.
    QStringList lines{table.header.join(QLatin1Char('|'))};
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        // Walking to the table's width, not the record's, is what shows missing cells: under three
        // columns, a record of just a comes out as a||.
        for (int c = 0; c < table.columnCount(); ++c)
            cells.append(table.cell(r, c));
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines;
}

// Reads the text to its end in slices. Pass `status` when the outcome matters, because a refused
// read otherwise shows only as the empty table.
DelimitedTable parse(const QString &text, QChar separator, DelimitedReadStatus *status = nullptr,
                     DelimitedLimits limits = {})
{
    DelimitedReader reader = DelimitedReader::fromText(text, separator, limits);
    reader.start();
    // The small slice spreads longer inputs over many calls, so state carried from one call to the
    // next is exercised too.
    while (reader.step(3)) {
    }
    if (status)
        *status = reader.status();
    // The table is taken only from a finished read. After any other end the caller gets the empty
    // table, so half-read records never reach a comparison.
    return reader.status() == DelimitedReadStatus::Done ? reader.takeTable() : DelimitedTable::empty();
}

// Reads `bytes` as a file.
DelimitedReadStatus readBytes(const QByteArray &bytes, DelimitedTable *table)
{
    // The directory and its file are deleted when this returns, so callers examine the table after
    // its source has gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return DelimitedReadStatus::Unreadable;
    // Closing flushes the buffered bytes. The reader opens the file by path and could otherwise
    // see it cut short.
    file.close();
    return readDelimitedFile(path, QLatin1Char(','), table);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table of cases, and the
// slot of the same name then runs once for each row.
class TestDelimitedReader : public QObject
{
    Q_OBJECT

private slots:
    // Pins the default locale so that locale-dependent results don't vary with the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void splitsAsTheRulesSay_data()
    {
        // Column names and types here must match the QFETCH calls in the test slot, since QtTest
        // looks them up by name at run time.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("quoted separator") << "h1;h2;h3\na;\"b;c\";d" << ";" << QStringList{"h1|h2|h3", "a|b;c|d"};
        QTest::newRow("doubled quote") << "h\n\"x\"\"y\"" << "," << QStringList{"h", "x\"y"};
        QTest::newRow("empty quoted field") << "h1,h2\n\"\",z" << "," << QStringList{"h1|h2", "|z"};
        // A separator at the end of a line opens no further field, so a,b, stays two cells. An
        // empty field between two separators does count, as the next case shows.
        QTest::newRow("trailing separator") << "h1,h2\na,b," << "," << QStringList{"h1|h2", "a|b"};
        QTest::newRow("two separators") << "h1,h2,h3\na,,c" << "," << QStringList{"h1|h2|h3", "a||c"};
        QTest::newRow("short row padded") << "h1,h2,h3\na" << "," << QStringList{"h1|h2|h3", "a||"};
        // A record may be wider than the header. The table grows to fit it, and the added column
        // gets a made-up name.
        QTest::newRow("wider row widens") << "h1\na,b" << "," << QStringList{"h1|Untitled", "a|b"};
        QTest::newRow("quotes inside unquoted") << "h\na\"b\"" << "," << QStringList{"h", "a\"b\""};
        QTest::newRow("blanks kept") << "h\n a , b " << "," << QStringList{"h|Untitled", " a | b "};
        // A line break inside quotes is stored as LF followed by CR, whatever the file used. The
        // two breaks here therefore become two such pairs, with the blank line between them kept.
        QTest::newRow("field over three lines")
            << "h\n\"first\n\nlast\"" << "," << QStringList{"h", "first\n\r\n\rlast"};
        QTest::newRow("fields after a multi-line field stay in the row")
            << "h1,h2\n\"a\nb\",c\nd,e" << "," << QStringList{"h1|h2", "a\n\rb|c", "d|e"};
        // In the first cell the opening quote is dropped, but the second quote has a blank after
        // it and so closes nothing: it stays as text, blank included. In the next record c" x"
        // doesn't begin with a quote, so its quotes are ordinary characters.
        QTest::newRow("text after a closing quote")
            << "h1,h2\n\"a\" ,b\nc\" x\",d" << "," << QStringList{"h1|h2", "a\" |b", "c\" x\"|d"};
        // The first comma is text because the field is still in quotes. The second quote is
        // followed by a letter, so it becomes text as well, and the field ends at the next comma.
        QTest::newRow("stray quote before the separator")
            << "h1,h2\n\"Meeting notes,\"first,x\ny,z" << "," << QStringList{"h1|h2", "Meeting notes,\"first|x", "y|z"};
        // One apostrophe goes only if the character it shields needs shielding: '=h becomes =h and
        // ''-2 becomes '-2, but 'x and a lone apostrophe stay. A line break after the apostrophe
        // counts as such a character. The first record has five cells, hence three added columns.
        QTest::newRow("neutralised cells lose one apostrophe")
            << "'=h,'x\n'+1,''-2,'\t3,'@,'=\n\"'\n\",'" << ","
            << QStringList{"=h|'x|Untitled|Untitled1|Untitled2", "+1|'-2|\t3|@|=", "\n\r|'|||"};
        // The end of the file closes the field as a line end would, so the cell gains a final LF
        // CR pair.
        QTest::newRow("open quote at end of file") << "h\n\"abc" << "," << QStringList{"h", "abc\n\r"};
        // A blank line is a record with one empty cell; it is not skipped.
        QTest::newRow("blank line") << "h\na\n\nb" << "," << QStringList{"h", "a", "", "b"};
        QTest::newRow("one trailing line end") << "h\na\n" << "," << QStringList{"h", "a"};
        // The last line end only finishes its line. With two of them, the second finishes a blank
        // line, which gives one more record.
        QTest::newRow("two trailing line ends") << "h\na\n\n" << "," << QStringList{"h", "a", ""};
        // No line below the header: no record (the wizard says so rather than store an empty one).
        QTest::newRow("header only") << "h" << "," << QStringList{"h"};
        QTest::newRow("header and its line end") << "h1,h2\r\n" << "," << QStringList{"h1|h2"};
        QTest::newRow("header and a lone CR") << "h1,h2\r" << "," << QStringList{"h1|h2"};
        // An empty file reads successfully: one column with a made-up name and no record.
        QTest::newRow("empty file") << "" << "," << QStringList{"Untitled"};
        QTest::newRow("CR LF line ends") << "h1,h2\r\na,b\r\n" << "," << QStringList{"h1|h2", "a|b"};
        // A lone CR ends a line as CR LF and LF do.
        QTest::newRow("classic Mac") << "Title,Text\rMac1,a\rMac2,b\r" << ","
                                     << QStringList{"Title|Text", "Mac1|a", "Mac2|b"};
        QTest::newRow("mixed line ends") << "h1,h2\nA,1\nB,2\rC,3\r\nD,4" << ","
                                         << QStringList{"h1|h2", "A|1", "B|2", "C|3", "D|4"};
        // LF CR is a pair only in stored cells. In the file these are two separate line ends, with
        // a blank record between them.
        QTest::newRow("LF CR is two line ends") << "h\na\n\rb" << "," << QStringList{"h", "a", "", "b"};
        QTest::newRow("CR inside quotes stays a line of the cell")
            << "h1,h2\r\"a\rb\",c\rd,e" << "," << QStringList{"h1|h2", "a\n\rb|c", "d|e"};
        QTest::newRow("tab") << "h1\th2\na,1\tb" << "\t" << QStringList{"h1|h2", "a,1|b"};
        // The first column of a name keeps it; later ones are numbered.
        QTest::newRow("Name, Name") << "Name,Name" << "," << QStringList{"Name|Name1"};
        QTest::newRow("Title, Title, Text") << "Title,Title,Text\nfirst,second,x" << ","
                                            << QStringList{"Title|Title1|Text", "first|second|x"};
        QTest::newRow("A, A, A") << "A,A,A" << "," << QStringList{"A|A1|A2"};
        // Names are compared without regard to case, but the later column keeps its own spelling
        // before the number.
        QTest::newRow("case-insensitive clash") << "Name,NAME" << "," << QStringList{"Name|NAME1"};
        QTest::newRow("leading blank is another name") << " Name,Name" << "," << QStringList{" Name|Name"};
        // A name made only of blanks or tabs counts as missing, although blanks around real text
        // are kept.
        QTest::newRow("blank names in order") << " ,\t,x" << "," << QStringList{"Untitled|Untitled1|x"};
        // The second A can't become A1 because a later column already has that name, so it moves
        // on to A2.
        QTest::newRow("number taken by a later column") << "A,A,A1" << "," << QStringList{"A|A2|A1"};
    }
    void splitsAsTheRulesSay()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, expected);
        // Starting from Reading makes the last check fail unless the helper writes the final
        // status.
        DelimitedReadStatus status = DelimitedReadStatus::Reading;
        QCOMPARE(flatten(parse(text, separator.at(0), &status)), expected);
        QCOMPARE(status, DelimitedReadStatus::Done);
    }

    void longLinesReadWhole()
    {
        // Our own export writes lines far beyond any fixed limit.
        const QString cell(30000, QLatin1Char('x'));
        QCOMPARE(parse(QStringLiteral("h\n") + cell, QLatin1Char(',')).cell(0, 0), cell);
        // A thousand fields of 3000 characters make one line of about three million. The letter
        // changes from field to field, so being off by one at the last field would show.
        QStringList fields;
        for (int i = 0; i < 1000; ++i)
            fields.append(QString(3000, QChar(u'a' + i % 26)));
        const DelimitedTable wide = parse(QStringLiteral("h\n") + fields.join(QLatin1Char(',')), QLatin1Char(','));
        QCOMPARE(wide.columnCount(), 1000);
        QCOMPARE(wide.cell(0, 999), fields.last());
    }

    void limitsRefuseHostileFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DelimitedReadStatus>("expected");
        // Ten characters against a limit of nine. The last case has exactly nine characters and
        // four columns and must pass, so both limits are inclusive.
        QTest::newRow("cell over the limit") << "h\n0123456789" << DelimitedReadStatus::Malformed;
        QTest::newRow("quoted cell over the limit") << "h\n\"01234\n\n\n56789\"" << DelimitedReadStatus::Malformed;
        QTest::newRow("too many columns") << "a,b,c,d,e" << DelimitedReadStatus::Malformed;
        QTest::newRow("within the limits") << "a,b,c,d\n012345678" << DelimitedReadStatus::Done;
    }
    void limitsRefuseHostileFiles()
    {
        QFETCH(QString, text);
        QFETCH(DelimitedReadStatus, expected);
        DelimitedLimits limits;
        limits.maxCellLength = 9;
        limits.maxColumns = 4;
        DelimitedReadStatus status = DelimitedReadStatus::Reading;
        parse(text, QLatin1Char(','), &status, limits);
        QCOMPARE(status, expected);
    }

    void decodesTheFileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const auto utf16 = [](const QString &text, bool littleEndian) {
            QByteArray out = littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
            for (const QChar c : text) {
                // Splits each 16-bit unit into two bytes: U+00E9 is written as E9 00 in
                // little-endian order and 00 E9 in big-endian order.
                const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
                out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
            }
            return out;
        };
        const QString cafe = QStringLiteral("Name,Caf\u00e9\r\nx,y\r\n");
        QTest::newRow("UTF-16LE with BOM") << utf16(cafe, true) << QStringList{"Name|Caf\u00e9", "x|y"};
        QTest::newRow("UTF-16BE with BOM") << utf16(cafe, false) << QStringList{"Name|Caf\u00e9", "x|y"};
        // With no mark, and with E9 followed by a CR, these bytes are not valid UTF-8, so this
        // covers the fallback to Windows-1252.
        QTest::newRow("Windows-1252") << QByteArray("Name,Caf\xE9\r\nx,y\r\n") << QStringList{"Name|Caf\u00e9", "x|y"};
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFName,Caf\xC3\xA9\nx,y")
                                        << QStringList{"Name|Caf\u00e9", "x|y"};
        // Only the file's own mark goes: one at the start of a name or cell is part of it.
        QTest::newRow("marks inside") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFName,b\n\xEF\xBB\xBF\xEF\xBB\xBF,\"\xEF\xBB\xBFy\"")
                                      << QStringList{QStringLiteral("\uFEFFName|b"), QStringLiteral("\uFEFF\uFEFF|\uFEFFy")};
    }
    void decodesTheFileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Reading needs no write access.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner));
        DelimitedTable table;
        QCOMPARE(readDelimitedFile(path, QLatin1Char(','), &table), DelimitedReadStatus::Done);
        QCOMPARE(flatten(table), expected);
    }

    void refusesWhatCannotBeRead()
    {
        QTemporaryDir dir;
        DelimitedTable table;
        QCOMPARE(readDelimitedFile(dir.filePath(QStringLiteral("missing.csv")), QLatin1Char(','), &table),
                 DelimitedReadStatus::Unreadable);
        // A failed read replaces the table with one made-up column and one empty record. An empty
        // file differs: it has no record.
        QCOMPARE(flatten(table), (QStringList{"Untitled", ""}));
        // A directory exists at its path but can't be read as a file, so it gives the same status
        // as a missing one.
        QCOMPARE(readDelimitedFile(dir.path(), QLatin1Char(','), &table), DelimitedReadStatus::Unreadable);

        const QString big = dir.filePath(QStringLiteral("big.csv"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(101, 'x'));
        file.close();
        // The file has 101 bytes: a limit of 100 refuses it and a limit of 101 accepts it, so the
        // size limit is inclusive as well.
        DelimitedLimits limits;
        limits.maxFileBytes = 100;
        QCOMPARE(readDelimitedFile(big, QLatin1Char(','), &table, limits), DelimitedReadStatus::TooLarge);
        limits.maxFileBytes = 101;
        QCOMPARE(readDelimitedFile(big, QLatin1Char(','), &table, limits), DelimitedReadStatus::Done);
    }

    void exportedFilesReadBack()
    {
        // The form our delimited export writes: every non-empty value quoted, quotes doubled,
        // memo lines joined by CR LF inside the quotes, CR LF after every line, Windows-1252.
        const QByteArray exported = "\"Title\",\"Text\",\"Color\"\r\n"
                                    "\"Say \"\"hi\"\"\",\"line 1\r\nline 2\r\n\r\nline 4\",\"3\"\r\n"
                                    "\"Caf\xE9\",,\"0\"\r\n";
        DelimitedTable table;
        QCOMPARE(readBytes(exported, &table), DelimitedReadStatus::Done);
        QCOMPARE(flatten(table), (QStringList{"Title|Text|Color",
                                              "Say \"hi\"|line 1\n\rline 2\n\r\n\rline 4|3",
                                              "Caf\u00e9||0"}));
    }

    // A field that only begins with a quote ends as spreadsheet programs end it: the stray quote
    // and the text after it up to the separator belong to the field, and no later line is lost.
    void strayQuoteKeepsEveryRecord()
    {
        QByteArray bytes = "Title,Text\n";
        for (int i = 0; i < 100000; ++i)
            bytes += i == 4 ? QByteArray("\"5 inch\" screen,x\n") : "R" + QByteArray::number(i) + ",x\n";
        DelimitedTable table;
        QCOMPARE(readBytes(bytes, &table), DelimitedReadStatus::Done);
        QCOMPARE(table.rowCount(), 100000);
        // Each record here takes one line, so equal counts show that the quoted line swallowed
        // none of its neighbours.
        QCOMPARE(table.linesBelowHeader, 100000);
        QCOMPARE(table.unclosedFieldLine, 0);
        QCOMPARE(table.row(4), (QStringList{"5 inch\" screen", "x"}));
        QCOMPARE(table.row(5), (QStringList{"R5", "x"}));
        QCOMPARE(table.cell(99999, 0), QStringLiteral("R99999"));
        QCOMPARE(table.cell(3, 0), QStringLiteral("R3"));

        // A quote that never closes still takes the rest of the file, but says where it began.
        const DelimitedTable open = parse(QStringLiteral("h\na\n\"b\nc\nd"), QLatin1Char(','));
        QCOMPARE(open.rowCount(), 2);
        QCOMPARE(open.linesBelowHeader, 4);
        QCOMPARE(open.unclosedFieldLine, 3);
    }

    // The reader holds the file once and the records about once more, whatever their shape;
    // the one-character cells that made the old reader hold 31 times the file included.
    void memoryStaysNearTheFileSize_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("one-character cells") << QByteArray("a,").repeated(999) + "a\n";
        QTest::newRow("empty cells") << QByteArray(",").repeated(1000) + "\n";
        QTest::newRow("quoted cells") << QByteArray("\"x\"\"y\",").repeated(300) + "\"z\"\n";
        QTest::newRow("short lines") << QByteArray("ab\n");
        QTest::newRow("empty lines") << QByteArray("\n");
    }
    void memoryStaysNearTheFileSize()
    {
        QFETCH(QByteArray, line);
        // Repeating whole lines brings each case to about four million bytes, so the bounds below
        // mean the same for every shape.
        const QByteArray text = "h\n" + line.repeated(int(4'000'000 / line.size()));
        DelimitedReader reader = DelimitedReader::fromText(QString::fromUtf8(text), QLatin1Char(','));
        QVERIFY(reader.start());
        qsizetype peak = 0;
        while (reader.step(500))
            peak = std::max(peak, reader.heldBytes());
        QCOMPARE(reader.status(), DelimitedReadStatus::Done);
        // A QString takes two bytes per character and the text is plain ASCII, so the decoded file
        // alone is twice its byte size. A factor of four leaves as much again for the records.
        QVERIFY2(peak <= 4 * text.size(), qPrintable(QStringLiteral("%1 of %2").arg(peak).arg(text.size())));
        QVERIFY2(reader.table().heldBytes() <= 2 * text.size(),
                 qPrintable(QStringLiteral("%1 of %2").arg(reader.table().heldBytes()).arg(text.size())));
    }

    // A table of many blocks reads every record back, in order and out of it; records given back
    // go by whole blocks, read as empty, and leave the later ones as they were.
    void blocksReadBackAndGoWhenGivenBack()
    {
        DelimitedTable table;
        table.header = {QStringLiteral("a"), QStringLiteral("b")};
        // Builds a cell's text from its position, so any row can be checked without keeping a
        // copy. Row 7 repeats its label twice, row 10 is empty, and row 997 is a third of a block.
        const auto cellOf = [](int row, int column) {
            // Sizes vary from empty to past a block's last quarter, so rows straddle the switch.
            return row % 997 == 0 ? QString(int(DelimitedTable::BlockBytes / 3), QLatin1Char('x'))
                                  : QStringLiteral("r%1c%2").arg(row).arg(column).repeated(row % 5);
        };
        const int rows = 60000;
        for (int r = 0; r < rows; ++r)
            table.appendRow({cellOf(r, 0), cellOf(r, 1)});
        QCOMPARE(table.rowCount(), rows);
        for (int r = 0; r < rows; ++r)
            QCOMPARE(table.cell(r, 1), cellOf(r, 1));
        // Jumps backwards and forwards, with close neighbours such as 15 to 17, and 996 beside the
        // oversized row 997.
        for (int r : {rows - 1, 0, 12345, 16, 15, 17, 997, 996, 40000, 39999})
            QCOMPARE(table.row(r), (QStringList{cellOf(r, 0), cellOf(r, 1)}));

        const qsizetype whole = table.heldBytes();
        table.releaseRowsBefore(rows / 2);
        // Only whole blocks go, so the first held row may lie before the requested one but never
        // after it: a row not given back must stay readable.
        QVERIFY(table.firstHeldRow() <= rows / 2);
        QVERIFY(table.firstHeldRow() > rows / 2 - 2000);
        QVERIFY2(table.heldBytes() < whole * 3 / 5, qPrintable(QStringLiteral("%1 of %2").arg(table.heldBytes()).arg(whole)));
        QVERIFY(table.cell(0, 0).isEmpty());
        QVERIFY(table.row(table.firstHeldRow() - 1).isEmpty());
        for (int r = rows / 2; r < rows; ++r)
            QCOMPARE(table.cell(r, 0), cellOf(r, 0));
        // Released rows still count, so the indexes of later rows don't shift.
        QCOMPARE(table.rowCount(), rows);

        table.releaseRowsBefore(rows);
        // With no row left to keep, the last block goes too, and the first held row equals the row
        // count.
        QCOMPARE(table.firstHeldRow(), rows);
        QVERIFY(table.heldBytes() < 1024);
        // Records added afterwards are held again.
        table.appendRow({QStringLiteral("late")});
        QCOMPARE(table.cell(rows, 0), QStringLiteral("late"));
    }

    // Whatever character a cell begins with, with or without apostrophes before it, the export's
    // neutralised cell reads back as the value: both sides ask one rule which characters need it.
    void neutralisedCellsReadBack()
    {
        QString text = QStringLiteral("h\n");
        QStringList values;
        for (char16_t c = 1; c < 128; ++c) {
            if (c == u'\r' || c == u'\n' || c == u'"')
                continue; // line breaks and quotes are the file's own
            // The apostrophes matter because the reader removes one before a shielded character.
            // Written unchanged, the value '=x would read back as =x, so the export has to add
            // another apostrophe.
            for (const QString &lead : {QString(), QStringLiteral("'"), QStringLiteral("''")}) {
                const QString value = lead + QChar(c) + QStringLiteral("x");
                values << value;
                // The quotes keep a comma in a value from splitting the cell. No value contains a
                // quote, so none needs doubling.
                text += QLatin1Char('"') + neutralizeFormulaCell(value) + QStringLiteral("\"\n");
            }
        }
        const DelimitedTable table = parse(text, QLatin1Char(','));
        QStringList read;
        for (int r = 0; r < table.rowCount(); ++r)
            read << table.cell(r, 0);
        QCOMPARE(read, values);
    }

    void readsInSlicesAndStops()
    {
        QString text = QStringLiteral("h\n");
        for (int i = 0; i < 10; ++i)
            text += QString::number(i) + QLatin1Char('\n');
        DelimitedReader reader = DelimitedReader::fromText(text, QLatin1Char(','));
        QVERIFY(reader.start());
        // Ten records don't fit in this slice, so the call reports more to come and the position
        // lies strictly inside the text.
        QVERIFY(reader.step(4));
        QVERIFY(reader.position() > 0 && reader.position() < reader.size());
        reader.stop();
        QCOMPARE(reader.status(), DelimitedReadStatus::Stopped);
        // Once stopped, the reader refuses to step although records remain, so a loop that runs
        // while step returns true ends.
        QVERIFY(!reader.step(100));
    }
};

// Runs the tests under a core application, without a display. The generated moc file has to be
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDelimitedReader)
#include "tst_delimitedreader.moc"
