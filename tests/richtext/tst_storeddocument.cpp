/*
 * Checks that rich text documents survive being written to bytes and read back, and that bad,
 * oversized or foreign bytes are turned into something bounded. Nearly every test follows one
 * path: build a QTextDocument, pass it through saveDocument, give the bytes to loadDocument, then
 * inspect the result or save it again and compare bytes. That second save is the main measure of
 * equality, so it depends on the writer giving the same bytes for the same content. Further tests
 * pass StoredLimits to reader and writer and expect them to agree, and the last ones look at what
 * the Qt layout is given for long words and huge pictures. The tests share no state: each builds
 * its own documents.
 */
#include "pngfixture.h"
#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "testdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace RichText;

// Test data tables hold values by metatype, so StoredLimits needs one before addColumn and QFETCH
// can carry it.
Q_DECLARE_METATYPE(RichText::StoredLimits)

class TestStoredDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fullDocumentRoundTrips();
    void loadedDocumentKeepsEveryConstruct();
    // Qt Test does not run a slot ending in _data as a test of its own. It calls it to fill the
    // rows for the slot of the same name without the suffix, which then runs once for each row.
    void emptyRule_data();
    void emptyRule();
    void emptyValueLoadsAsNewDocument();
    void plainTextWithoutDocument();
    void foreignBytes_data();
    void foreignBytes();
    void truncatedDataNeverCrashes();
    void damagedDataNeverCrashes();
    void limitsAreEnforced();
    void saveRefusesWhatTheReaderRefuses_data();
    void saveRefusesWhatTheReaderRefuses();
    void pictureBeyondPixelLimitKeepsDocument();
    void keptPictureFormatsRoundTrip();
    void linkInTableCellRoundTrips();
    void longWordsGetBreaks_data();
    void longWordsGetBreaks();
    void longWordIsOneChangeForTheLayout();
    void hugePictureIsLaidOutBounded_data();
    void hugePictureIsLaidOutBounded();
};

namespace {

// The document lives only for this call. Callers get the bytes alone, so nothing they load can
// lean on resources still held by the source.
QByteArray fullDocumentBytes()
{
    QTextDocument doc;
    TestDocument::fill(&doc);
    return saveDocument(&doc);
}

// Looks only at the direct children of the root frame, so a table nested in a cell is not found
// here. The iterator also stops at plain paragraphs, where currentFrame() is null and the cast
// gives null too.
QTextTable *firstTable(QTextDocument *doc)
{
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            return t;
    }
    return nullptr;
}

// Blocks are visited in document order, including those inside table cells. If no paragraph
// matches, the result is an invalid block, so callers should pick prefixes that belong to one
// paragraph.
QTextBlock blockStartingWith(QTextDocument *doc, const QString &prefix)
{
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.text().startsWith(prefix))
            return b;
    }
    return {};
}

// The longest run of characters without a break opportunity (white space, a zero-width space).
qsizetype longestRun(const QString &text)
{
    // Counts UTF-16 units, so a surrogate pair adds two. For "ab", a blank, "cd", a zero-width
    // space and "efg" the runs are 2, 2 and 3, and the result is 3.
    qsizetype longest = 0, run = 0;
    for (QChar c : text) {
        // QChar::isSpace() does not count U+200B as white space, since Unicode classes it as a
        // format character. It has to be tested by its code.
        run = c.isSpace() || c.unicode() == 0x200B ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Removes every U+200B, including one the user typed. Where the expected text may hold its own,
// both sides of a comparison must pass through here.
QString withoutBreaks(QString text)
{
    text.remove(QChar(0x200B));
    return text;
}

} // namespace

void TestStoredDocument::fullDocumentRoundTrips()
{
    QTextDocument original;
    TestDocument::fill(&original);
    const QByteArray first = saveDocument(&original);
    QVERIFY(first.startsWith(QByteArray(storedMagic, storedMagicSize)));
    QCOMPARE(saveDocument(&original), first);   // deterministic

    QTextDocument loaded;
    QCOMPARE(loadDocument(first, &loaded), LoadResult::Document);
    // Equal bytes after a reload cover everything the writer records, without naming each
    // property. What the writer leaves out would go unnoticed here, which is why the next test
    // looks at the loaded document itself.
    QCOMPARE(saveDocument(&loaded), first);
    QCOMPARE(plainText(&loaded), plainText(&original));
    // Loading counts as the starting state of a document and not as an edit: there is nothing to
    // save yet, and undo cannot bring back what was there before.
    QVERIFY(!loaded.isModified());
    QVERIFY(!loaded.isUndoAvailable());

    // Loading into a document that already holds something replaces it completely.
    QTextDocument reused;
    TestDocument::fill(&reused);
    // A new cursor stands at position 0, so "old" goes in front of the filled content. Any text,
    // format or picture left over from it would change the bytes compared below.
    QTextCursor(&reused).insertText(QStringLiteral("old"));
    QCOMPARE(loadDocument(first, &reused), LoadResult::Document);
    QCOMPARE(saveDocument(&reused), first);
}

void TestStoredDocument::loadedDocumentKeepsEveryConstruct()
{
    // Compares the loaded document with literal values from the fixture, through Qt's own classes.
    // A construct lost by writer and reader alike would still give equal bytes, but it fails here.
    QTextDocument doc;
    QCOMPARE(loadDocument(fullDocumentBytes(), &doc), LoadResult::Document);

    // Character formats: the cleared colour stays cleared, explicit ones stay.
    const QTextBlock first = doc.begin();
    QCOMPARE(first.text(), QStringLiteral("Plain Heading cleared highlighted"));
    // The checks sit in branches chosen by fragment text. If the fragments were divided
    // differently, those branches would be skipped silently, so these flags prove that they ran.
    bool sawCleared = false, sawHeading = false;
    // A fragment is a run of text in one character format, so the words are matched with the
    // trailing blank that shares their format.
    for (auto it = first.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (it.fragment().text() == QLatin1String("cleared ")) {
            sawCleared = true;
            // A cleared colour means that the property is absent. Comparing the colour would not
            // do, as a missing brush and an explicit one could look alike.
            QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
            QVERIFY(f.fontStrikeOut());
            QVERIFY(f.fontItalic());
            QCOMPARE(textStyleNumber(f), int(Keywords));
        } else if (it.fragment().text() == QLatin1String("Heading ")) {
            sawHeading = true;
            QCOMPARE(f.foreground().color(), QColor(3, 126, 226));
            QCOMPARE(f.fontWeight(), int(QFont::Bold));
        } else if (it.fragment().text() == QLatin1String("highlighted")) {
            QCOMPARE(f.background().color(), QColor(255, 255, 0));
            QCOMPARE(f.fontPointSize(), 11.5);
        }
    }
    QVERIFY(sawCleared && sawHeading);

    // alignment() can carry vertical flags as well, so the mask leaves just the horizontal part to
    // compare.
    QCOMPARE(blockStartingWith(&doc, QStringLiteral("Centred")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QCOMPARE(blockStartingWith(&doc, QStringLiteral("Justified")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignJustify);

    // The numbered list continues across the paragraph between its items.
    QTextList *one = blockStartingWith(&doc, QStringLiteral("number one")).textList();
    QTextList *two = blockStartingWith(&doc, QStringLiteral("number two")).textList();
    QVERIFY(one);
    // Both items must belong to the same QTextList object. Two lists with equal formats would each
    // start counting at one, and the second item would then not read "2)".
    QCOMPARE(one, two);
    QCOMPARE(one->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(one->itemText(blockStartingWith(&doc, QStringLiteral("number two"))), QStringLiteral("2)"));
    QVERIFY(!blockStartingWith(&doc, QStringLiteral("between")).textList());
    QVERIFY(blockStartingWith(&doc, QStringLiteral("bullet two")).textList());

    const QList<QTextOption::Tab> tabs = blockStartingWith(&doc, QStringLiteral("a\tb")).blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 3);
    QCOMPARE(tabs.at(1).type, QTextOption::RightTab);
    QCOMPARE(tabs.at(2).delimiter, QLatin1Char('.'));

    // Tagged items: the link and two placeholders that stay two items.
    const QList<TextItem> items = taggedItems(&doc);
    // Two neighbouring placeholders carry the same tag, so joining runs by tag alone would give
    // two items here and not three.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).tag, QStringLiteral("AmbrDB-5-12"));
    QVERIFY(items.at(0).jump);
    QCOMPARE(items.at(0).text, QStringLiteral("the record"));
    QCOMPARE(items.at(1).text, QStringLiteral("Title"));
    QCOMPARE(items.at(2).text, QStringLiteral("Begin"));
    QCOMPARE(items.at(1).tag, fieldValueTag);
    QCOMPARE(items.at(2).tag, fieldValueTag);
    // "Title" has five characters, so the next item starts exactly five positions on, with nothing
    // between the two.
    QCOMPARE(items.at(2).position, items.at(1).position + 5);
    QVERIFY(isReportPlaceholder(items.at(1)));

    // Picture and line.
    int pictures = 0, lines = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                ++pictures;
                // The image format holds just a name. The pixels come from the document's
                // resources, so this also shows that the name still leads to its picture after
                // loading.
                const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
                // Decoding may choose another pixel format, and QImages of different formats
                // compare as unequal even when they show the same colours.
                QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), TestDocument::picture());
            } else if (f.objectType() == HorizontalLineObject) {
                ++lines;
                QCOMPARE(f.intProperty(LineWidth), 5);
                QCOMPARE(f.property(LineColor).value<QColor>(), QColor(255, 0, 0));
            }
        }
    }
    QCOMPARE(pictures, 1);
    QCOMPARE(lines, 1);

    // The table and its nested table.
    QTextTable *table = firstTable(&doc);
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 3);
    // Cell (0, 0) spans two columns, so asking for position (0, 1) gives that same cell, which
    // reports column 0.
    QCOMPARE(table->cellAt(0, 1).column(), 0);
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    const TableLook look = tableLook(table);
    QCOMPARE(look.cellHSpacing, 4);
    QCOMPARE(look.cellVSpacing, 7);
    QCOMPARE(look.borderHSpacing, 3);
    QCOMPARE(look.borderVSpacing, 1);
    QCOMPARE(look.borderColor, QColor(0, 0, 255));
    QCOMPARE(look.bestWidth, -100);
    QCOMPARE(look.cellPadding, 2);
    QCOMPARE(cellColor(table, 1, 1), QColor(200, 255, 200));
    // A cell without a colour of its own reports an invalid QColor, which keeps "none" apart from
    // an explicit white.
    QVERIFY(!cellColor(table, 1, 0).isValid());
    QCOMPARE(cellVerticalAlignment(table, 1, 1), CellVAlign::Middle);
    QCOMPARE(cellVerticalAlignment(table, 0, 0), CellVAlign::Default);
    QTextCursor inCell = table->cellAt(2, 2).lastCursorPosition();
    QTextTable *nested = nullptr;
    // Iterates over the frames inside the cell, because the nested table is a child of the outer
    // table and not of the root frame.
    for (auto it = table->cellAt(2, 2).begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            nested = t;
    }
    QVERIFY(nested);
    QCOMPARE(nested->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("nested"));
}

// A document counts as content as soon as it holds one character, object, table or list marker.
// Paragraphs alone do not count, however many there are.
void TestStoredDocument::emptyRule_data()
{
    QTest::addColumn<QString>("construct");
    QTest::addColumn<bool>("stored");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("empty paragraphs") << "empty paragraphs" << false;
    QTest::newRow("one blank") << "blank" << true;
    QTest::newRow("only a picture") << "picture" << true;
    QTest::newRow("only a line") << "line" << true;
    QTest::newRow("only a table") << "table" << true;
    QTest::newRow("only a list marker") << "list" << true;
}

void TestStoredDocument::emptyRule()
{
    QFETCH(QString, construct);
    QFETCH(bool, stored);
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    if (construct == QLatin1String("empty paragraphs")) {
        c.insertBlock();
        // This paragraph also gets a style of its own, so the row shows that paragraph formatting
        // without any text is still nothing to store.
        c.insertBlock(standardParagraphStyle(Centered));
    } else if (construct == QLatin1String("blank")) {
        c.insertText(QStringLiteral(" "));
    } else if (construct == QLatin1String("picture")) {
        insertPicture(c, TestDocument::picture());
    } else if (construct == QLatin1String("line")) {
        insertHorizontalLine(c, 1, Qt::gray);
    } else if (construct == QLatin1String("table")) {
        insertStandardTable(c, 1, 1);
    } else if (construct == QLatin1String("list")) {
        c.createList(QTextListFormat::ListDisc);
    }
    // The "nothing" row matches no branch above and arrives here with the document as prepared.
    // The question "has content" and the saved bytes must give the same answer for each row.
    QCOMPARE(documentHasContent(&doc), stored);
    const QByteArray bytes = saveDocument(&doc);
    QCOMPARE(bytes.isEmpty(), !stored);
    if (stored) {
        QTextDocument loaded;
        QCOMPARE(loadDocument(bytes, &loaded), LoadResult::Document);
        QCOMPARE(saveDocument(&loaded), bytes);
    }
}

void TestStoredDocument::emptyValueLoadsAsNewDocument()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("something"));
    // Empty bytes are what saving a document without content gives, so loading them has to clear
    // what the document held and not leave it untouched.
    QCOMPARE(loadDocument(QByteArray(), &doc), LoadResult::Empty);
    QCOMPARE(doc.blockCount(), 1);
    QVERIFY(doc.isEmpty());
    // The emptied document still carries the standard text style in its first block, as a prepared
    // one does, and this does not count as content when it is saved.
    QCOMPARE(textStyleNumber(doc.begin().charFormat()), int(NormalText));
    QVERIFY(saveDocument(&doc).isEmpty());
}

void TestStoredDocument::plainTextWithoutDocument()
{
    QTextDocument doc;
    TestDocument::fill(&doc);
    const QByteArray bytes = saveDocument(&doc);
    // This route takes only the bytes and no document, so its rules for line ends, cells and
    // objects must match those of plainText(), which reads a document.
    const QString text = plainTextOfStored(bytes);
    QCOMPARE(text, plainText(&doc));
    QVERIFY(text.startsWith(QStringLiteral("Plain Heading cleared highlighted\nCentred paragraph\n")));
    QVERIFY(text.contains(QStringLiteral("See the record TitleBegin\n after picture\n")));
    QVERIFY(text.contains(QStringLiteral("merged\n")));
    QVERIFY(text.contains(QStringLiteral("nested")));
    QVERIFY(text.endsWith(QStringLiteral("After table")));
    // Qt holds pictures and other inline objects as U+FFFC in the text. They must not come out as
    // characters in the plain form.
    QVERIFY(!text.contains(QChar::ObjectReplacementCharacter));
    QCOMPARE(plainTextOfStored(QByteArray()), QString());
}

// Bytes without the magic are read as UTF-8 if they can be, with CR LF turned into a single
// newline. Data that has the magic but nothing readable after it gives Empty, and its raw
// characters are not shown as text.
void TestStoredDocument::foreignBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8 text") << QByteArray("first line\r\nsecond \xc3\xa9") << int(LoadResult::PlainText)
                                << QStringLiteral("first line\nsecond \u00e9");
    QTest::newRow("binary") << QByteArray("\x01\x02\xff\xfe", 4) << int(LoadResult::Empty) << QString();
    QTest::newRow("magic only") << QByteArray(storedMagic, storedMagicSize) << int(LoadResult::Empty) << QString();
    QTest::newRow("unknown version") << (QByteArray(storedMagic, storedMagicSize) + QByteArray::fromHex("860263"))
                                     << int(LoadResult::Empty) << QString();
}

void TestStoredDocument::foreignBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QString, text);
    QTextDocument doc;
    QCOMPARE(int(loadDocument(bytes, &doc)), result);
    // An Empty result has to leave the document without text, and the reader that works without a
    // document must agree with it on the same bytes.
    QCOMPARE(plainText(&doc), text);
    QCOMPARE(plainTextOfStored(bytes), text);
}

void TestStoredDocument::truncatedDataNeverCrashes()
{
    const QByteArray bytes = fullDocumentBytes();
    QTextDocument reference;
    loadDocument(bytes, &reference);
    const QString fullText = plainText(&reference);
    // Tries each length from 0 to 200, where the start of the data lies, and then every seventh
    // (207, 214 and so on) to keep the run short.
    for (int size = 0; size < bytes.size(); size += (size < 200 ? 1 : 7)) {
        QTextDocument doc;
        const LoadResult result = loadDocument(bytes.left(size), &doc);
        // A shortened copy must be recognised as incomplete at each length tried. Reporting
        // Document would let the program take the remains for the whole and save them over it.
        QVERIFY2(result != LoadResult::Document, qPrintable(QString::number(size)));
        // Whatever could be read is the start of the full text.
        const QString text = plainText(&doc);
        // The last line may be cut off, so only the part up to the last newline is compared: from
        // "ab\ncd" that is "ab\n". Without a newline lastIndexOf() gives -1, the length becomes 0,
        // and the empty string matches.
        QVERIFY2(fullText.startsWith(text.left(text.lastIndexOf(QLatin1Char('\n')) + 1)), qPrintable(QString::number(size)));
    }
}

void TestStoredDocument::damagedDataNeverCrashes()
{
    const QByteArray bytes = fullDocumentBytes();
    // The fixed seed gives the same sequence on each run, so a crash can be repeated. Adding or
    // removing a draw shifts all the later rounds.
    QRandomGenerator random(12345);
    for (int round = 0; round < 400; ++round) {
        QByteArray damaged = bytes;
        const int flips = 1 + random.bounded(8);
        for (int i = 0; i < flips; ++i) {
            // The magic stays intact, since without it the data would be treated as foreign text
            // and the reader of the stored format would not be reached. bounded(n) gives 0 to n -
            // 1, so the index stays within the array.
            const int at = storedMagicSize + random.bounded(int(damaged.size() - storedMagicSize));
            damaged[at] = char(random.bounded(256));
        }
        QTextDocument doc;
        // The results are not checked, because a changed byte may lie within text and still leave
        // a whole document. What counts is that loading, reading as text and saving what was
        // loaded all return.
        loadDocument(damaged, &doc);
        plainTextOfStored(damaged);
        saveDocument(&doc);
    }
    // Up to 511 random bytes after the magic. Unlike the damaged copies, these have no valid
    // structure to begin with, so the reader meets nonsense at once.
    for (int round = 0; round < 200; ++round) {
        QByteArray noise(storedMagic, storedMagicSize);
        const int size = random.bounded(512);
        for (int i = 0; i < size; ++i)
            noise.append(char(random.bounded(256)));
        QTextDocument doc;
        loadDocument(noise, &doc);
        plainTextOfStored(noise);
    }
}

void TestStoredDocument::limitsAreEnforced()
{
    // Tables nested deeper than the limit: what can be read comes back as text.
    QTextDocument deep;
    prepareDocument(&deep);
    QTextCursor c(&deep);
    c.insertText(QStringLiteral("top"));
    // After each insertion the cursor stands in the new table's cell, so the next table goes
    // inside it. The result is five tables deep, with the texts "level 0" to "level 4".
    for (int i = 0; i < 5; ++i) {
        insertStandardTable(c, 1, 1);
        c.insertText(QStringLiteral("level %1").arg(i));
    }
    const QByteArray bytes = saveDocument(&deep);
    StoredLimits limits;
    limits.maxDepth = 3;
    QTextDocument loaded;
    QCOMPARE(loadDocument(bytes, &loaded, limits), LoadResult::PlainText);
    // With a depth of 3 the texts of the first three tables are read before the fourth table
    // passes the limit. They come back as lines without any table.
    QVERIFY(plainText(&loaded).startsWith(QStringLiteral("top\nlevel 0\nlevel 1\nlevel 2")));
    // The limit itself is still allowed: five nested tables load under a maximum of five.
    limits.maxDepth = 5;
    QCOMPARE(loadDocument(bytes, &loaded, limits), LoadResult::Document);

    QTextDocument wide;
    prepareDocument(&wide);
    QTextCursor w(&wide);
    insertStandardTable(w, 10, 10);
    // Ten by ten makes 100 cells, one more than allowed. No text comes before the table, so
    // nothing can be rescued and the result is Empty.
    limits.maxCellsPerTable = 99;
    QCOMPARE(loadDocument(saveDocument(&wide), &loaded, limits), LoadResult::Empty);

    // Starts from the defaults again, or the depth and cell limits set above would still apply and
    // could hide which limit took effect.
    limits = StoredLimits();
    limits.maxTextLength = 10;
    QCOMPARE(loadDocument(fullDocumentBytes(), &loaded, limits), LoadResult::PlainText);
    QVERIFY(plainText(&loaded).size() <= 10);
}

void TestStoredDocument::saveRefusesWhatTheReaderRefuses_data()
{
    // A document with text, formats, a picture and two tables, one inside the other (2 x 2 and 1 x 3).
    QTest::addColumn<StoredLimits>("limits");
    QTest::addColumn<int>("exceeded"); // StoredLimit
    StoredLimits l;
    QTest::newRow("within") << l << int(StoredLimit::None);
    // Each row resets to the defaults and then lowers one limit, so the expected value names the
    // only limit that can be exceeded.
    l = {}; l.maxDepth = 1;
    QTest::newRow("depth") << l << int(StoredLimit::Depth);
    l = {}; l.maxDepth = 2;
    QTest::newRow("depth at the limit") << l << int(StoredLimit::None);
    // The outer table has four cells and fails. The inner one has three and would just fit.
    l = {}; l.maxCellsPerTable = 3;
    QTest::newRow("cells of a table") << l << int(StoredLimit::TableCells);
    // This limit adds up all tables: 4 + 3 = 7, so 6 is too few, while 7 in the row after next is
    // just enough.
    l = {}; l.maxCells = 6;
    QTest::newRow("cells of all tables") << l << int(StoredLimit::Cells);
    l = {}; l.maxCells = 7;
    QTest::newRow("cells at the limit") << l << int(StoredLimit::None);
    l = {}; l.maxTextLength = 20;
    QTest::newRow("text") << l << int(StoredLimit::TextLength);
    l = {}; l.maxFormats = 2;
    QTest::newRow("formats") << l << int(StoredLimit::Formats);
    l = {}; l.maxPictures = 0;
    QTest::newRow("pictures") << l << int(StoredLimit::Pictures);
    l = {}; l.maxPictureBytes = 10;
    QTest::newRow("picture bytes") << l << int(StoredLimit::PictureBytes);
}

void TestStoredDocument::saveRefusesWhatTheReaderRefuses()
{
    QFETCH(StoredLimits, limits);
    QFETCH(int, exceeded);
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Budget 2025, the whole year"));
    QImage tiny(3, 2, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    insertPicture(c, tiny);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral(" bold"), bold);
    QTextTable *outer = insertStandardTable(c, 2, 2);
    // The cell at the lower right of the outer table takes the inner table, which gives the depth
    // of two that the depth rows rely on.
    QTextCursor inner = outer->cellAt(1, 1).firstCursorPosition();
    insertStandardTable(inner, 1, 3);
    // Starts with a value other than None, so the rows that expect success show that saving also
    // writes the result when no limit was exceeded.
    StoredLimit over = StoredLimit::Pictures;
    const QByteArray bytes = saveDocument(&doc, &over, limits);
    QCOMPARE(int(over), exceeded);
    QCOMPARE(bytes.isEmpty(), exceeded != int(StoredLimit::None));
    // The reader agrees: what is stored under a set of limits reads back whole under them.
    QTextDocument back;
    // Saved under the default limits, so the reader gets complete data even in the rows where the
    // writer refused. It must then give Document exactly where the writer reported None.
    const QByteArray whole = saveDocument(&doc);
    QCOMPARE(loadDocument(whole, &back, limits) == LoadResult::Document, exceeded == int(StoredLimit::None));
}

void TestStoredDocument::pictureBeyondPixelLimitKeepsDocument()
{
    // A picture the editor took in (a large scan, say) must not cost the document its formatting,
    // tables and other pictures: it is kept as stored and only never decoded.
    const QByteArray bytes = fullDocumentBytes();
    StoredLimits limits;
    limits.maxPicturePixels = 100;
    QTextDocument loaded;
    QCOMPARE(loadDocument(bytes, &loaded, limits), LoadResult::Document);
    QVERIFY(firstTable(&loaded));
    // The picture was not decoded, yet saving gives the same bytes. The store therefore has to
    // pass on the encoded data as it came and cannot rebuild it from pixels.
    QCOMPARE(saveDocument(&loaded), bytes);
    const PictureStore *store = PictureStore::find(&loaded);
    QVERIFY(store);
    // Loaded pictures are named by a running number from 0 in the order they were stored, so this
    // is the first and here the only one.
    const QByteArray png = store->bytes(QStringLiteral("ambrell-picture:0"));
    QVERIFY(PictureStore::isPng(png));
    // The bytes are there but the image is null, so code that draws must expect a null image for a
    // picture that exists.
    QVERIFY(store->image(QStringLiteral("ambrell-picture:0")).isNull());
    // Within the limit the same picture is drawn.
    QTextDocument normal;
    QCOMPARE(loadDocument(bytes, &normal), LoadResult::Document);
    QVERIFY(!PictureStore::find(&normal)->image(QStringLiteral("ambrell-picture:0")).isNull());
}

void TestStoredDocument::keptPictureFormatsRoundTrip()
{
    // Pictures keep the encoded bytes they came with; the document reads back with each of them.
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor cursor(&doc);
    QList<QByteArray> kept;
    for (const char *format : {"png", "jpeg", "gif", "bmp"}) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // Qt can read GIF but has no writer for it, so the bytes start out as a ready-made GIF.
        // For the other formats the image is saved over them.
        QByteArray bytes = PngFixture::flatGif(30, 20, qRgb(0, 128, 128));
        QBuffer buffer(&bytes);
        if (qstrcmp(format, "gif") != 0) {
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, format));
        }
        // The format is found from the bytes alone; neither a name nor a file extension is passed
        // in.
        QCOMPARE(PictureStore::keptFormat(bytes), QByteArray(format));
        QVERIFY(insertPictureBytes(cursor, bytes));
        kept.append(bytes);
    }
    QVERIFY(!insertPictureBytes(cursor, QByteArray("II*\0 a TIFF is converted first")));
    const QByteArray stored = saveDocument(&doc);
    QTextDocument back;
    QCOMPARE(loadDocument(stored, &back), LoadResult::Document);
    const PictureStore *store = PictureStore::find(&back);
    for (int i = 0; i < kept.size(); ++i) {
        const QString name = QStringLiteral("ambrell-picture:") + QString::number(i);
        // Compares with the bytes as inserted. Encoding again would lose quality with each save of
        // a JPEG, and would make the stored document differ from one save to the next.
        QCOMPARE(store->bytes(name), kept.at(i));
        QCOMPARE(store->pictureSize(name), QSize(30, 20));
        QCOMPARE(store->image(name).size(), QSize(30, 20));
        // Whatever format is kept, a caller that asks for PNG gets PNG, so the picture is
        // converted at this point if it has to be.
        QVERIFY(PictureStore::isPng(picturePng(&back, name)));
    }
    QCOMPARE(saveDocument(&back), stored);
}

void TestStoredDocument::linkInTableCellRoundTrips()
{
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before"));
    QTextTable *table = cursor.insertTable(2, 2);
    QTextCursor first = table->cellAt(0, 0).firstCursorPosition();
    insertLink(first, QStringLiteral("Example"), QStringLiteral("https://example.org/"));
    QTextCursor later = table->cellAt(1, 1).firstCursorPosition();
    later.insertText(QStringLiteral("see "));
    insertLink(later, QStringLiteral("there"), QStringLiteral("https://example.org/there"));
    // Text that took the cell's own format, as a link made at a cell's start once did.
    QTextCursor third = table->cellAt(0, 1).firstCursorPosition();
    QTextCharFormat cellFormat = table->cellAt(0, 1).format();
    // Makes sure that the setup really uses a table cell's format. With an ordinary text format
    // this would be just another link and the special case would go untested.
    QCOMPARE(cellFormat.objectType(), int(QTextFormat::TableCellObject));
    insertTaggedText(third, QStringLiteral("old"), QStringLiteral("https://example.org/old"), linkVariant(cellFormat));
    const QList<TextItem> before = taggedItems(&doc);
    QCOMPARE(before.size(), 3);
    QCOMPARE(RtfWriter::toRtf(doc).count("HYPERLINK"), 3);

    QTextDocument back;
    QCOMPARE(loadDocument(saveDocument(&doc), &back), LoadResult::Document);
    const QList<TextItem> after = taggedItems(&back);
    QCOMPARE(after.size(), 3);
    // Compared by index, so the order of the links has to survive as well as their texts and
    // targets.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(after.at(i).text, before.at(i).text);
        QCOMPARE(after.at(i).tag, before.at(i).tag);
        QVERIFY(after.at(i).jump);
    }
    QCOMPARE(saveDocument(&back), saveDocument(&doc));
}

// Text entering a document with the breaks of its long words is one change for the layout: each
// piece on its own laid the whole paragraph out again (a vCard note of a million letters froze
// the program for more than a minute).
void TestStoredDocument::longWordIsOneChangeForTheLayout()
{
    const QString word(20 * MaxWordLength, QLatin1Char('a'));
    QTextDocument doc;
    doc.setTextWidth(300);
    prepareDocument(&doc);
    QTextCursor(&doc).insertText(QStringLiteral("before "));
    // Clearing the document and its first paragraph's format come as changes of a character at most.
    int changes = 0;
    // Qt reports all edits inside one edit block as a single contentsChange, so the count shows
    // whether the pieces and their breaks went in together. The comparison adds 1 or 0.
    connect(&doc, &QTextDocument::contentsChange, &doc, [&changes](int, int, int added) { changes += added > 1; });
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    insertWithWordBreaks(end, word, standardTextStyle(NormalText));
    QCOMPARE(changes, 1);
    // Replacing the whole text is counted on its own, separately from the insertion at the end.
    changes = 0;
    setPlainTextDocument(&doc, word);
    QCOMPARE(changes, 1);
    QCOMPARE(withoutBreaks(doc.toPlainText()), word);
}

void TestStoredDocument::longWordsGetBreaks_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("stored");   // else plain text
    // Three full lengths and five more letters, so a single break would not be enough.
    const QString letters(3 * MaxWordLength + 5, QLatin1Char('a'));
    QString astral;   // each letter a surrogate pair: a break never parts one
    // Each letter takes two UTF-16 units, so this word is four times MaxWordLength long as QString
    // counts.
    for (qsizetype i = 0; i < 2 * MaxWordLength; ++i)
        astral += QString::fromUcs4(U"\U0001D400");
    QString marked;   // a letter and its combining mark stay together
    for (qsizetype i = 0; i < MaxWordLength; ++i)
        marked += QStringLiteral("e\u0301");
    // A zero-width space of the user's own is a break already, and stays.
    const QString ownBreak = letters.left(10) + QChar(0x200B) + letters;
    // Each word is tried twice: once inside a stored document and once as bare UTF-8, which the
    // loader takes in by another route.
    for (bool stored : {true, false}) {
        const char *kind = stored ? "stored" : "plain";
        QTest::addRow("%s: letters", kind) << letters << stored;
        QTest::addRow("%s: the user's own break", kind) << ownBreak << stored;
        QTest::addRow("%s: surrogate pairs", kind) << astral << stored;
        QTest::addRow("%s: marks", kind) << marked << stored;
    }
}

void TestStoredDocument::longWordsGetBreaks()
{
    // A word of thousands of letters costs the layout time in the square of its length (a
    // million letters: minutes); wherever such text enters a document it gets break
    // opportunities for the layout, and the text leaves the document as the user wrote it.
    QFETCH(QString, word);
    QFETCH(bool, stored);
    const QString text = QStringLiteral("Short words ") + word + QStringLiteral(" end");
    QByteArray bytes;
    if (stored) {
        // As a document stored before: the word unbroken, in two formats.
        QTextDocument source;
        prepareDocument(&source);
        QTextCursor cursor(&source);
        // If the middle falls on the second half of a surrogate pair, the cut moves one unit on,
        // so that the two formats do not divide a letter.
        const qsizetype half = text.size() / 2 + (text.at(text.size() / 2).isLowSurrogate() ? 1 : 0);
        cursor.insertText(text.left(half));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(text.mid(half), bold);
        bytes = saveDocument(&source);
        QVERIFY(!bytes.isEmpty());
    } else {
        bytes = text.toUtf8();
    }
    QTextDocument doc;
    QVERIFY(loadDocument(bytes, &doc) != LoadResult::Empty);
    // What the layout reads: the document's own characters.
    QString laidOut;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        laidOut += b.text();
    // Both sides are stripped because one of the words has a zero-width space of its own, and this
    // comparison is only about the other characters.
    QCOMPARE(withoutBreaks(laidOut), withoutBreaks(text));
    QVERIFY2(longestRun(laidOut) <= MaxWordLength, qPrintable(QString::number(longestRun(laidOut))));
    for (qsizetype i = 0; i < laidOut.size(); ++i) {
        if (laidOut.at(i).unicode() == 0x200B && i + 1 < laidOut.size()) {
            // A break may not stand before the second half of a surrogate pair, nor before a
            // combining mark, which would lose its base letter.
            QVERIFY(!laidOut.at(i + 1).isLowSurrogate());
            QVERIFY(!laidOut.at(i + 1).isMark());
        }
    }
    // The text leaves as it came: shown as text, searched, saved, written as HTML or RTF.
    QCOMPARE(plainText(&doc), text);
    // Reading the bytes without a document must also give the text with the user's own break and
    // no other.
    QCOMPARE(plainTextOfStored(bytes), text);
    const QByteArray saved = saveDocument(&doc);
    QCOMPARE(plainTextOfStored(saved), text);
    const QString html = documentHtml(&doc);
    // Only the user's breaks may appear: one in the row that has its own, none in the others. The
    // breaks added for the layout therefore have to be told apart from typed ones.
    QCOMPARE(html.count(QChar(0x200B)), text.count(QChar(0x200B)));
    // RTF writes a character as its decimal code, and 0x200B is 8203.
    QCOMPARE(RtfWriter::toRtf(doc).count("\\u8203"), text.count(QChar(0x200B)));
    // Read again, it saves the same.
    QTextDocument again;
    QCOMPARE(loadDocument(saved, &again), LoadResult::Document);
    QCOMPARE(saveDocument(&again), saved);

    // A document of one word as long as the limit allows still saves and reads again.
    StoredLimits limits;
    // The limit equals the length of the word without its added breaks. If these counted as text,
    // saving would report TextLength.
    limits.maxTextLength = word.size();
    QTextDocument full;
    setPlainTextDocument(&full, word);
    StoredLimit exceeded = StoredLimit::Cells;
    const QByteArray fullBytes = saveDocument(&full, &exceeded, limits);
    QCOMPARE(exceeded, StoredLimit::None);
    QTextDocument fullAgain;
    QCOMPARE(loadDocument(fullBytes, &fullAgain, limits), LoadResult::Document);
}

void TestStoredDocument::hugePictureIsLaidOutBounded_data()
{
    QTest::addColumn<QSize>("header");
    QTest::addColumn<QSizeF>("shown");   // invalid: only bounded
    // A default QSizeF is invalid, which marks the rows where just the bounds are checked. Rows
    // with a valid size expect exactly that size.
    QTest::newRow("ordinary") << QSize(120, 80) << QSizeF(120, 80);
    // Found by the fuzz target: the layout of it never ended.
    QTest::newRow("24 x 16712574") << QSize(24, 16712574) << QSizeF();
    QTest::newRow("1 x 2^31-1") << QSize(1, INT_MAX) << QSizeF();
    QTest::newRow("2^31-1 x 1") << QSize(INT_MAX, 1) << QSizeF();
    // Both sides are below 100000, so only the limit on pixels can make this one smaller.
    QTest::newRow("60000 x 60000") << QSize(60000, 60000) << QSizeF();
    QTest::newRow("6000 x 6000 stays") << QSize(6000, 6000) << QSizeF(6000, 6000);
}

void TestStoredDocument::hugePictureIsLaidOutBounded()
{
    // A picture's header may claim any size; the layout takes it no larger than a stored
    // picture is ever shown (pixels) and than a stored size may be (sides), aspect kept.
    QFETCH(QSize, header);
    QFETCH(QSizeF, shown);
    QTextDocument source;
    prepareDocument(&source);
    // The data is put in the store directly under a name of the test's own. It has only a PNG
    // header, so the claimed size is all there is to know about it.
    PictureStore::of(&source)->insert(QStringLiteral("huge"),
                                      PngFixture::headerOnly(quint32(header.width()), quint32(header.height())));
    QTextCursor cursor(&source);
    cursor.insertText(QStringLiteral("Before "));
    QTextImageFormat image;
    image.setName(QStringLiteral("huge"));
    cursor.insertImage(image);
    const QByteArray bytes = saveDocument(&source);
    QVERIFY(!bytes.isEmpty());

    QTextDocument doc;
    QCOMPARE(loadDocument(bytes, &doc), LoadResult::Document);
    // Asking for the document size makes Qt finish the layout of the whole document, so this call
    // returns only if the layout comes to an end.
    const QSizeF laidOut = doc.documentLayout()->documentSize();   // never ended before
    // 100000 is the most one side of the picture may take. The extra 100 leaves room for the
    // margins and the line around it.
    QVERIFY(laidOut.height() <= 100000 + 100);
    QTextCursor at(&doc);
    at.movePosition(QTextCursor::End);
    // The format at a cursor is that of the character before it. The picture is the last
    // character, so its own position is one less than the cursor's, as used below.
    const QTextFormat format = at.charFormat();
    QVERIFY(format.isImageFormat());
    const QSizeF size = doc.documentLayout()->handlerForObject(QTextFormat::ImageObject)
                            ->intrinsicSize(&doc, at.position() - 1, format);
    if (shown.isValid()) {
        QCOMPARE(size, shown);
        return;
    }
    // Sides may be fractions of a pixel. Scaled in proportion to a height of 100000, the picture
    // of 24 x 16712574 would be about 0.14 wide, which is small but must not become zero.
    QVERIFY(size.width() > 0 && size.height() > 0);
    QVERIFY(size.width() <= 100000 && size.height() <= 100000);
    // The factor leaves room for rounding when the sides are scaled by a fraction.
    QVERIFY(size.width() * size.height() <= double(StoredLimits().maxPicturePixels) * 1.0001);
    // In proportion, where both sides could keep a pixel.
    if (size.width() >= 1 && size.height() >= 1)
        QVERIFY(qAbs(size.width() / size.height() - double(header.width()) / header.height())
                <= 0.01 * double(header.width()) / header.height() + 1 / size.height());
}

// Provides main(). The class with Q_OBJECT is declared in this source file and not in a header, so
// its moc output has to be included after it.
QTEST_MAIN(TestStoredDocument)
#include "tst_storeddocument.moc"
