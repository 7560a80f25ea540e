/*
 * Exercises the rich text library through Qt Test: each test builds its own QTextDocument, changes
 * or converts it with the library's functions, and compares the outcome with literal values or
 * with a second document. The earlier tests cover styles, tagged items, links, tables, pictures
 * and the clipboard. The later ones cover long paragraphs, which the library holds as several text
 * blocks; continuesParagraph() tells a continuing block from a new paragraph. Several of these
 * keep an uncut document beside the cut one and demand that both give the same stored bytes,
 * copied data, text and layout.
 */
#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/paragraphformatting.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "testdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

using namespace RichText;

// Qt Test runs these slots in the order declared and calls a slot ending in _data before its
// namesake, to fill the table that QFETCH reads row by row. The class has no fields, so no
// document or setting carries over between tests. A new test needs its declaration here as well as
// its body, because moc finds slots by their declarations.
class TestRichDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void standardTextStyles_data();
    void standardTextStyles();
    void paragraphStyles();
    void newDocumentStartsInStandardStyles();
    void adjacentTaggedItemsKeepIdentity();
    void textItemAtFindsWholeItem();
    void placeholderNeedsTextAndExactTag_data();
    void placeholderNeedsTextAndExactTag();
    void linkAndPlainVariants();
    void newTableHasStandardLook();
    void plainTextRoundTrip();
    void lineAndPictureDraw();
    void clipboardForms();
    void repeatedPictureKeptOnce();
    void longParagraphKeepsItsMeasurements_data();
    void longParagraphKeepsItsMeasurements();
    void ordinaryLongParagraphStaysWhole_data();
    void ordinaryLongParagraphStaysWhole();
    void longParagraphInPiecesComesBackWhole_data();
    void longParagraphInPiecesComesBackWhole();
    void findAcrossCutsAndBreaks_data();
    void findAcrossCutsAndBreaks();
    void linkTextOverACutIsTheUsers();
    void linkOverACutIsOneLink();
    void longParagraphInAList();
    void longRightToLeftParagraphKeepsItsDirection();
    void longParagraphShowsItsMarginsOnce_data();
    void longParagraphShowsItsMarginsOnce();
};

void TestRichDocument::standardTextStyles_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    // An invalid QColor, as in row 0, means the style sets no text colour at all:
    // standardTextStyles() then demands that the foreground property is absent rather than
    // comparing a colour.
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("jump");
    QTest::newRow("0") << 0 << "Normal text" << "MS Sans Serif" << 8 << false << false << false << QColor() << false;
    QTest::newRow("1") << 1 << "Heading" << "Arial" << 8 << true << false << false << QColor(3, 126, 226) << false;
    QTest::newRow("2") << 2 << "Subheading" << "Arial" << 10 << true << false << false << QColor(0, 0, 128) << false;
    QTest::newRow("3") << 3 << "Keywords" << "Arial" << 10 << false << true << false << QColor(128, 0, 0) << false;
    QTest::newRow("4") << 4 << "Jump 1" << "Arial" << 10 << false << false << true << QColor(43, 94, 196) << true;
    QTest::newRow("5") << 5 << "Jump 2" << "Arial" << 10 << false << false << true << QColor(0, 128, 0) << true;
}

void TestRichDocument::standardTextStyles()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QColor, color);
    QFETCH(bool, jump);
    const QTextCharFormat f = standardTextStyle(number);
    QCOMPARE(textStyleName(number), name);
    // Taking value(0) of the list gives an empty string when no family is set, so a style without
    // a font fails the comparison instead of reading past the end of the list.
    QCOMPARE(f.fontFamilies().toStringList().value(0), family);
    QCOMPARE(f.fontPointSize(), double(size));
    QCOMPARE(f.fontWeight() == QFont::Bold, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush), color.isValid());
    if (color.isValid())
        QCOMPARE(f.foreground().color(), color);
    QCOMPARE(f.isAnchor(), jump);
    // The style number must be readable back from the format itself. Later tests depend on this
    // when they ask textStyleNumber() about a block's or a table cell's format.
    QCOMPARE(textStyleNumber(f), number);
}

void TestRichDocument::paragraphStyles()
{
    QCOMPARE(paragraphStyleName(0), QStringLiteral("Paragraph Style"));
    QCOMPARE(paragraphStyleName(1), QStringLiteral("Centered"));
    QCOMPARE(standardParagraphStyle(0).alignment(), Qt::AlignLeft);
    QCOMPARE(standardParagraphStyle(1).alignment(), Qt::AlignHCenter);
    QCOMPARE(standardParagraphStyle(1).indent(), 0);
    QCOMPARE(standardParagraphStyle(1).tabPositions().size(), 0);
    QCOMPARE(linkHoverColor(), QColor(255, 111, 75));
}

// The single empty block of a new document must already carry the numbers of both standard styles,
// so that the first typed letter has them. That styling alone must not make documentHasContent()
// report content.
void TestRichDocument::newDocumentStartsInStandardStyles()
{
    QTextDocument doc;
    prepareDocument(&doc);
    prepareDocument(&doc);   // twice is harmless
    QCOMPARE(textStyleNumber(doc.begin().charFormat()), int(NormalText));
    QCOMPARE(doc.begin().blockFormat().intProperty(ParagraphStyleNumber), int(ParagraphStyle));
    QVERIFY(!documentHasContent(&doc));
}

// Two neighbouring items with the same tag and the same look are the hard case: Qt joins
// neighbouring text of equal format into one fragment, so the tag alone could not tell where one
// item ends and the next begins.
void TestRichDocument::adjacentTaggedItemsKeepIdentity()
{
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    const QTextCharFormat f = standardTextStyle(NormalText);
    insertTaggedText(c, QStringLiteral("Name"), fieldNameTag, f);
    insertTaggedText(c, QStringLiteral("Phone"), fieldNameTag, f);
    insertTaggedText(c, QStringLiteral("x"), QString(), f);
    c.insertText(QStringLiteral("y"), f);
    const QList<TextItem> items = taggedItems(&doc);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).text, QStringLiteral("Name"));
    QCOMPARE(items.at(1).text, QStringLiteral("Phone"));
    // "Name" takes positions 0 to 3, so "Phone" starts at 4 and has length 5.
    QCOMPARE(items.at(1).position, 4);
    QCOMPARE(items.at(1).length, 5);

    // Typing inside an item extends that item only.
    QTextCursor inside(&doc);
    // Position 2 lies between "Na" and "me". Text inserted without a format takes the format at
    // the cursor, which is how the dash becomes part of the first item while the second keeps its
    // text.
    inside.setPosition(2);
    inside.insertText(QStringLiteral("-"));
    QCOMPARE(taggedItems(&doc).at(0).text, QStringLiteral("Na-me"));
    QCOMPARE(taggedItems(&doc).at(1).text, QStringLiteral("Phone"));

    // Items inside table cells are found in document order.
    c.movePosition(QTextCursor::End);
    // The cell at row 0, column 1 is used, so the search has to pass an empty cell before it meets
    // the third item. Its place at index 2 shows that table content counts in document order.
    QTextTable *t = insertStandardTable(c, 1, 2);
    QTextCursor cell = t->cellAt(0, 1).firstCursorPosition();
    insertTaggedText(cell, QStringLiteral("Notes"), fieldValueTag, f);
    QCOMPARE(taggedItems(&doc).size(), 3);
    QCOMPARE(taggedItems(&doc).at(2).tag, fieldValueTag);
}

// The text is laid out as "ab" at 0 to 1, "link" at 2 to 5 and "next" at 6 to 9, with 10 as the
// end of the block. Asking at 3, in the middle of an item, must still return the item from its
// start at 2.
void TestRichDocument::textItemAtFindsWholeItem()
{
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab"), standardTextStyle(NormalText));
    insertTaggedText(c, QStringLiteral("link"), QStringLiteral("http://x"), linkVariant(standardTextStyle(NormalText)));
    insertTaggedText(c, QStringLiteral("next"), QStringLiteral("http://y"), linkVariant(standardTextStyle(NormalText)));
    auto item = textItemAt(&doc, 3);
    QVERIFY(item);
    QCOMPARE(item->text, QStringLiteral("link"));
    QCOMPARE(item->position, 2);
    QCOMPARE(item->tag, QStringLiteral("http://x"));
    // Position 6 is both the end of "link" and the start of "next", and the starting item is
    // chosen. At 10 no item starts, so the one that ends there is returned.
    QCOMPARE(textItemAt(&doc, 6)->tag, QStringLiteral("http://y"));   // a start wins over an end
    QCOMPARE(textItemAt(&doc, 10)->tag, QStringLiteral("http://y"));  // end of the block
    QCOMPARE(textItemAt(&doc, 0)->tag, QString());
}

// The tag alone decides between these rows, since every text here is non-empty. A difference in
// case or one trailing blank is enough to make the item ordinary text.
void TestRichDocument::placeholderNeedsTextAndExactTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("title") << "x" << "Report Title" << true;
    QTest::newRow("name") << "Title" << "Field Name" << true;
    QTest::newRow("value") << "Title" << "Field Value" << true;
    QTest::newRow("case differs") << "Title" << "field value" << false;
    QTest::newRow("blank added") << "Title" << "Field Value " << false;
}

void TestRichDocument::placeholderNeedsTextAndExactTag()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(bool, placeholder);
    QCOMPARE(isReportPlaceholder(TextItem{0, int(text.size()), text, tag, false}), placeholder);
    // With a tag that counts in the "value" row, an item of no length is still not a placeholder,
    // so both conditions are needed.
    QVERIFY(!isReportPlaceholder(TextItem{0, 0, QString(), fieldValueTag, false}));
}

// Starts from Subheading because it is bold and has a colour of its own, (0, 0, 128). The link
// look must replace that colour and add the underline but leave the weight alone, and the item's
// tag must turn up as the anchor's address.
void TestRichDocument::linkAndPlainVariants()
{
    QTextCharFormat base = standardTextStyle(Subheading);
    const QTextCharFormat link = linkVariant(withItemTag(base, QStringLiteral("mailto:a@b.c")));
    QVERIFY(link.isAnchor());
    QVERIFY(link.fontUnderline());
    QCOMPARE(link.foreground().color(), QColor(43, 94, 196));
    QCOMPARE(link.anchorHref(), QStringLiteral("mailto:a@b.c"));
    QCOMPARE(link.fontWeight(), int(QFont::Bold));
    // Going back to plain removes the colour altogether instead of restoring the Subheading
    // colour, since the link look had already overwritten it. The tag is cleared separately
    // through withItemTag() before the look is taken off.
    const QTextCharFormat plain = plainVariant(withItemTag(link, QString()));
    QVERIFY(!plain.isAnchor());
    QVERIFY(!plain.fontUnderline());
    QVERIFY(!plain.hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(itemTag(plain), QString());
}

void TestRichDocument::newTableHasStandardLook()
{
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    // Heading text goes in first so that the cursor carries a bold, coloured format into the
    // table. The check of cell (2, 2) further down then shows that cells start in Normal text and
    // don't inherit the format around the table.
    QTextCharFormat bold = standardTextStyle(Heading);
    c.insertText(QStringLiteral("x"), bold);
    QTextTable *t = insertStandardTable(c, 3, 3);
    QCOMPARE(tableLook(t), TableLook());
    const TableLook look = tableLook(t);
    QCOMPARE(look.color, QColor(255, 255, 255));
    QCOMPARE(look.borderColor, QColor(192, 192, 192));
    QCOMPARE(look.borderWidth, 1);
    QCOMPARE(look.cellPadding, 2);
    // A negative bestWidth goes with a percentage: -100 here matches the table format's width of
    // 100 percent, checked on the next line.
    QCOMPARE(look.bestWidth, -100);
    QCOMPARE(t->format().width(), QTextLength(QTextLength::PercentageLength, 100));
    QCOMPARE(textStyleNumber(t->cellAt(2, 2).firstCursorPosition().blockCharFormat()), int(NormalText));
    // Inserting a table leaves the cursor inside it. The nested insertion below depends on this,
    // as it uses the same cursor without moving it.
    QCOMPARE(c.currentTable(), t);

    // Inserting inside a cell nests.
    QTextTable *inner = insertStandardTable(c, 1, 1);
    QCOMPARE(inner->parentFrame(), t);
}

void TestRichDocument::plainTextRoundTrip()
{
    QTextDocument doc;
    // Mixes three kinds of paragraph end. The "\r\n" counts as one break, the "\n\n" leaves an
    // empty paragraph, and the closing U+2029 ends "four" without starting another, which makes
    // four blocks: "one", "two", an empty one and "four".
    setPlainTextDocument(&doc, QStringLiteral("one\r\ntwo\n\nfour\u2029"));
    QCOMPARE(doc.blockCount(), 4);
    QCOMPARE(plainText(&doc), QStringLiteral("one\ntwo\n\nfour"));
    QCOMPARE(textStyleNumber(doc.lastBlock().charFormat()), int(NormalText));
    // Filling the document must not mark it as changed, or a document just opened would look
    // edited.
    QVERIFY(!doc.isModified());
}

void TestRichDocument::lineAndPictureDraw()
{
    QTextDocument doc;
    TestDocument::fill(&doc);
    doc.setTextWidth(400);
    // The canvas is a little larger than the 400 wide layout so that nothing at the edge is
    // clipped. A new QImage has undefined pixels, so it has to be filled before drawing; stray
    // values could otherwise be taken for the colours sought below.
    QImage canvas(420, int(doc.size().height()) + 10, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    doc.drawContents(&p);
    p.end();
    // Find the red line: a full-width run of pure red pixels.
    bool redRow = false;
    for (int y = 0; y < canvas.height() && !redRow; ++y) {
        int red = 0;
        for (int x = 0; x < canvas.width(); ++x)
            red += canvas.pixelColor(x, y) == QColor(255, 0, 0);
        // More than 300 pure red pixels in one row of a 400 wide layout can only come from
        // something close to full width. The picture uses a different red, (200, 30, 30), so the
        // two searches don't answer for each other.
        redRow = red > 300;
    }
    QVERIFY(redRow);
    // The picture's own red appears too.
    bool pictureRed = false;
    for (int y = 0; y < canvas.height() && !pictureRed; ++y)
        for (int x = 0; x < canvas.width() && !pictureRed; ++x)
            pictureRed = canvas.pixelColor(x, y) == QColor(200, 30, 30);
    QVERIFY(pictureRed);
}

void TestRichDocument::clipboardForms()
{
    QTextDocument doc;
    TestDocument::fill(&doc);
    const QString html = documentHtml(&doc);
    // An internal link leaves as text in its link look, never as an address.
    QVERIFY(!html.contains(QStringLiteral("AmbrDB-")));
    QVERIFY(html.contains(QStringLiteral("the record")));
    QVERIFY(html.contains(QStringLiteral("src=\"data:image/png;base64,")));
    QVERIFY(html.contains(QStringLiteral("<hr style=\"height:5px; border:none; background-color:#ff0000;\" />")));
    QVERIFY(html.contains(QStringLiteral("colspan=\"2\"")));

    // A selection from the link to past the picture.
    QTextCursor c(&doc);
    const QList<TextItem> items = taggedItems(&doc);
    c.setPosition(items.at(0).position);
    const QTextBlock pictureBlock = doc.findBlock(items.at(2).position).next();
    // The selection takes three characters of the picture's block, yet the expected text has only
    // " a" after the line break. A picture is one character in a QTextDocument, and plain text
    // leaves it out.
    c.setPosition(pictureBlock.position() + 3, QTextCursor::KeepAnchor);
    std::unique_ptr<QMimeData> data(selectionMimeData(c));
    QVERIFY(data);
    QCOMPARE(data->text(), QStringLiteral("the record TitleBegin\n a"));
    QVERIFY(data->html().contains(QStringLiteral("data:image/png;base64,")));
    QTextDocument pasted;
    // The stored form travels beside text and HTML and is what keeps the tags: loading it must
    // give back all three tagged items and the same plain text.
    QCOMPARE(loadDocument(data->data(QString::fromLatin1(storedMimeType)), &pasted), LoadResult::Document);
    QCOMPARE(taggedItems(&pasted).size(), 3);
    QCOMPARE(plainText(&pasted), data->text());

    // A cursor without a selection yields a null pointer instead of empty data, so a caller has to
    // test the result before using it.
    QVERIFY(!selectionMimeData(QTextCursor(&doc)));
}

void TestRichDocument::repeatedPictureKeptOnce()
{
    const QByteArray red = PictureStore::encodePng(TestDocument::picture(16));
    QImage blueImage(16, 16, QImage::Format_ARGB32);
    blueImage.fill(Qt::blue);
    const QByteArray blue = PictureStore::encodePng(blueImage);
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor cursor(&doc);
    // Red and blue alternate on purpose. Neighbouring pictures with equal formats would join into
    // one fragment, while alternating ones stay 100 separate fragments that can be counted and put
    // in order after loading.
    for (int i = 0; i < 50; ++i) {
        QVERIFY(insertPicturePng(cursor, red));
        QVERIFY(insertPicturePng(cursor, blue));
    }
    PictureStore *store = PictureStore::of(&doc);
    const QString redName = store->add(red);
    // Adding the same bytes again returns the same name, and different bytes get a different one.
    // That is why the 100 pictures in the document refer to two names in all.
    QCOMPARE(store->add(blue), store->add(blue));
    QVERIFY(redName != store->add(blue));
    QSet<QString> names;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names.insert(it.fragment().charFormat().toImageFormat().name());
    QCOMPARE(names.size(), 2);

    // Bytes put under a name anew leave the name to them: the old bytes get a name of their own.
    store->insert(redName, blue);
    QVERIFY(store->add(red) != redName);
    // Puts the red bytes back under their name before saving. Without this the fragments named
    // redName would be stored with the blue bytes, and the order check on the loaded document
    // would fail.
    store->insert(redName, red);

    // Stored and read back: still two pictures, each shown where it stood.
    QTextDocument back;
    QCOMPARE(loadDocument(saveDocument(&doc), &back), LoadResult::Document);
    QStringList order;
    for (auto it = back.begin().begin(); !it.atEnd(); ++it)
        order << QString::fromLatin1(pictureBytes(&back, it.fragment().charFormat().toImageFormat().name()) == red ? "r" : "b");
    QCOMPARE(order.size(), 100);
    QCOMPARE(order.mid(0, 4), (QStringList{"r", "b", "r", "b"}));

    // An HTML export writes each picture once, however often it is shown.
    HtmlOptions options;
    int written = 0;
    // The sink receives each distinct picture once with its number and returns the address to
    // write into the HTML. Numbers start at 1, so the two pictures become p1.png and p2.png and
    // each address appears 50 times.
    options.pictureSink = [&](const QByteArray &, const QByteArray &, int number) {
        ++written;
        return QStringLiteral("p%1.png").arg(number);
    };
    const QString html = documentHtml(&back, options);
    QCOMPARE(written, 2);
    QCOMPARE(html.count(QStringLiteral("src=\"p1.png\"")), 50);
    QCOMPARE(html.count(QStringLiteral("src=\"p2.png\"")), 50);
}


// The text engine measured a whole paragraph again for every paint, caret and click; each blink of
// the caret in a paragraph of a million letters took a fifth of a second. A long paragraph keeps
// its measurements, however it came to be long; a short one keeps no memory for them. A loaded one
// comes in pieces short enough to need none.
void TestRichDocument::longParagraphKeepsItsMeasurements_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("kept");
    // One more than LongParagraphLength is the shortest length that counts as long. The row with
    // two short ones joined has exactly LongParagraphLength letters and expects nothing kept,
    // which pins the limit from the other side.
    const int longer = LongParagraphLength + 1;
    QTest::newRow("loaded") << "loaded" << longer << false;
    QTest::newRow("loaded, short") << "loaded" << LongParagraphLength / 2 << false;
    QTest::newRow("filled before prepared") << "prepared late" << longer << false;
    QTest::newRow("typed into a short paragraph") << "typed" << longer << true;
    QTest::newRow("two paragraphs joined") << "joined" << longer << true;
    QTest::newRow("two short ones joined") << "joined" << LongParagraphLength << false;
    QTest::newRow("table cell") << "cell" << longer << true;
    QTest::newRow("brought back by undo") << "undo" << longer << true;
    QTest::newRow("word of a million letters") << "loaded" << 1000000 << false;
}

void TestRichDocument::longParagraphKeepsItsMeasurements()
{
    QFETCH(QString, how);
    QFETCH(int, length);
    QFETCH(bool, kept);
    const QString text(length, QLatin1Char('b'));
    QTextDocument doc;
    // For "prepared late" the call is put off until the text is already in the document, so
    // preparation has to deal with content it did not see arrive.
    if (how != QLatin1String("prepared late"))
        prepareDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("before"));
    c.insertBlock();
    const int start = c.position();
    if (how == QLatin1String("loaded") || how == QLatin1String("prepared late")) {
        QTextDocument source;
        // Loading replaces what the document held, so the source repeats the "before" line. The
        // long paragraph then begins at the same position, 7, that start recorded above.
        setPlainTextDocument(&source, QStringLiteral("before\n") + text);
        QCOMPARE(loadDocument(saveDocument(&source), &doc), LoadResult::Document);
        if (how == QLatin1String("prepared late"))
            prepareDocument(&doc);
    } else if (how == QLatin1String("typed")) {
        // The first ten letters leave a short paragraph; the second insertion takes that same
        // paragraph over the limit, so its length has to be looked at again after each change.
        c.insertText(text.left(10));
        c.insertText(text.mid(10));
    } else if (how == QLatin1String("joined")) {
        c.insertText(text.left(length / 2));
        c.insertBlock();
        c.insertText(text.mid(length / 2));
        // This is the end of the first half, so deleteChar() removes the paragraph separator there
        // and makes one paragraph of the two. With an odd length the second half holds the extra
        // letter.
        c.setPosition(start + length / 2);
        c.deleteChar();
    } else if (how == QLatin1String("cell")) {
        QTextTable *table = insertStandardTable(c, 1, 2);
        table->cellAt(0, 1).firstCursorPosition().insertText(text);
    } else if (how == QLatin1String("undo")) {
        c.insertText(text);
        c.insertBlock();
        c.setPosition(start);
        // The selection is one longer than the text so that it takes the paragraph separator as
        // well. Undo then has to bring back a whole long block, not letters typed into an existing
        // one.
        c.setPosition(start + length + 1, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        doc.undo();
    }
    QTextBlock block = doc.findBlock(start);
    // A block's length counts its separator, so 1 means empty. In the "cell" case empty blocks,
    // such as the first cell, come before the text and have to be skipped.
    while (block.isValid() && block.length() <= 1)
        block = block.next();
    QVERIFY(block.isValid());
    QString paragraph;
    for (QTextBlock piece = block; piece == block || continuesParagraph(piece); piece = piece.next())
        paragraph += piece.text();
    // U+200B is the invisible break put into very long words. It is a character in the document
    // but not in the user's text, so it is taken out before comparing.
    QCOMPARE(paragraph.remove(QChar(0x200B)), text);
    // Laid out and drawn with the caret in it, as a view does; the drawing drops what is not kept.
    doc.setTextWidth(300);
    QImage surface(300, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&surface);
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = block.position() + 5;
    context.clip = QRectF(surface.rect());
    doc.documentLayout()->draw(&painter, context);
    // The layout's cache switch shows whether the block keeps its measurements. It is read after
    // drawing, since a paint pass may change it, and the short "before" paragraph must come out
    // without it too.
    QCOMPARE(block.layout()->cacheEnabled(), kept);
    QCOMPARE(doc.firstBlock().layout()->cacheEnabled(), false);
}

// Qt lays a paragraph out whole: a line of ten million letters held the window for seconds. Text
// entering a document is cut into short pieces, and every way out joins them again: stored,
// plain text, RTF, HTML and the clipboard give what a document without pieces gives.
// A paragraph of tens of thousands of characters (a contract's clause, a log line, a web page's
// paragraph) lays out in milliseconds: it is one paragraph to Qt too, so its selection, formats,
// direction, margins, list, links and spelling are the paragraph's.
void TestRichDocument::ordinaryLongParagraphStaysWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    for (const int length : {11907, 15399, 49000}) {
        QTest::addRow("%d characters, loaded", length) << TestDocument::words(length) << "loaded";
        QTest::addRow("%d characters, pasted web page", length) << TestDocument::words(length) << "pasted web page";
    }
    QTest::addRow("one word of 20,000 letters") << QString(20000, QLatin1Char('w')) << "loaded";
}

void TestRichDocument::ordinaryLongParagraphStaysWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QTextDocument doc;
    if (how == QLatin1String("loaded")) {
        QCOMPARE(loadDocument(storedPlainText({QStringLiteral("before"), text}), &doc), LoadResult::Document);
    } else {
        prepareDocument(&doc);
        // Inserting HTML through a cursor does no cutting by itself, so breakLongWords() is called
        // afterwards, as with a pasted page. For these lengths it must find nothing to cut.
        QTextCursor(&doc).insertHtml(QStringLiteral("<p>before</p><p>") + text + QStringLiteral("</p>"));
        breakLongWords(&doc);
    }
    QCOMPARE(doc.blockCount(), 2);
    QVERIFY(!continuesParagraph(doc.lastBlock()));
    // Takes everything after the first line break, which leaves out the "before" paragraph.
    QCOMPARE(plainText(&doc).section(QLatin1Char('\n'), 1), text);
}

void TestRichDocument::longParagraphInPiecesComesBackWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    // Three piece lengths are enough to need more than one cut, so the pieces in the middle are
    // covered as well as the first and the last.
    const QString word(3 * PieceLength, QLatin1Char('B'));
    const QString lines = QStringLiteral("short\n") + word + QLatin1Char('\n') + TestDocument::words(3 * PieceLength)
                          + QStringLiteral("\n\nend");
    for (const QString &how : {QStringLiteral("loaded"), QStringLiteral("pasted web page")}) {
        QTest::addRow("one word, %s", qPrintable(how)) << word << how;
        QTest::addRow("words, %s", qPrintable(how)) << TestDocument::words(3 * PieceLength) << how;
        QTest::addRow("long and short lines, %s", qPrintable(how)) << lines << how;
    }
    QTest::addRow("spaces only") << QString(3 * PieceLength, QLatin1Char(' ')) << "loaded";
    QTest::addRow("no-break spaces between words")
        << TestDocument::words(3 * PieceLength).replace(QLatin1Char(' '), QChar(QChar::Nbsp)) << "loaded";
    // A no-break space where the piece is long enough, and a letter where it may be cut anywhere.
    QString joined;
    while (joined.size() < 3 * PieceLength)
        joined += QStringLiteral("abcdef") + QChar(QChar::Nbsp);
    QTest::addRow("no-break spaces between words of six letters") << joined << "loaded";
    // Each unit is joined to its number by a narrow no-break space and followed by a plain blank.
    // The numbers run from 1000 to 9999 and so always have four digits, which keeps the pattern
    // even while the numbers change.
    QString units = QStringLiteral("ab ");
    for (int i = 0; units.size() < 3 * PieceLength; ++i)
        units += QString::number(1000 + i % 9000) + QStringLiteral("\u202Fkm ");
    QTest::addRow("narrow no-break spaces before units") << units << "loaded";
}

void TestRichDocument::longParagraphInPiecesComesBackWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QTextDocument whole;
    prepareDocument(&whole);
    // This document is the uncut reference: breakLongWords() is not called on it, and the line
    // breaks in the text become ordinary paragraphs.
    QTextCursor(&whole).insertText(text, standardTextStyle(NormalText));
    QTextDocument doc;
    if (how == QLatin1String("loaded")) {
        QCOMPARE(loadDocument(storedPlainText(text.split(QLatin1Char('\n'))), &doc), LoadResult::Document);
    } else {
        prepareDocument(&doc);
        QTextCursor(&doc).insertText(text, standardTextStyle(NormalText));
        breakLongWords(&doc);
    }

    int pieces = 0;
    const bool blanks = text.contains(QLatin1Char(' '));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // A piece may run past PieceLength to reach a good place for the cut, but not past twice
        // that length. The separator is taken off the block's length first.
        QVERIFY2(block.length() - 1 <= 2 * PieceLength, qPrintable(QString::number(block.length())));
        if (!continuesParagraph(block))
            continue;
        ++pieces;
        // Where a line may wrap: after a blank (a no-break one only where the text has no other)
        // or a word break, never inside a word.
        const QChar before = doc.characterAt(block.position() - 2);
        // The character just before a block's position is the separator of the previous block, so
        // the one two before it is the last character of the previous piece.
        QVERIFY2(before.isSpace() || before.unicode() == 0x200B, qPrintable(QString::number(before.unicode(), 16)));
        if (blanks)
            QVERIFY2(before != QChar::Nbsp && before.unicode() != 0x202F, qPrintable(QString::number(before.unicode(), 16)));
    }
    // Without at least one cut the comparisons below would hold trivially, so a text that stays
    // whole fails here.
    QVERIFY(pieces > 0);
    QCOMPARE(doc.blockCount(), whole.blockCount() + pieces);
    QCOMPARE(plainText(&doc), text);
    QCOMPARE(saveDocument(&doc), saveDocument(&whole));
    // RTF writes each word break's format; the pieces joined by hand give the same.
    const std::unique_ptr<QTextDocument> joined(doc.clone());
    QList<int> cuts;
    for (QTextBlock block = joined->begin(); block.isValid(); block = block.next())
        if (continuesParagraph(block))
            cuts.prepend(block.position() - 1);
    QTextCursor cut(joined.get());
    for (int at : std::as_const(cuts)) {
        cut.setPosition(at);
        cut.deleteChar();
    }
    QCOMPARE(joined->blockCount(), whole.blockCount());
    QCOMPARE(RtfWriter::toRtf(doc), RtfWriter::toRtf(*joined));
    QTextDocument fromHtml;
    fromHtml.setHtml(documentHtml(&doc));
    QCOMPARE(fromHtml.blockCount(), whole.blockCount());
    QCOMPARE(fromHtml.toPlainText(), whole.toPlainText());
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    const std::unique_ptr<QMimeData> copied(selectionMimeData(all));
    QCOMPARE(copied->text(), text);
    QCOMPARE(copied->data(QString::fromLatin1(storedMimeType)), saveDocument(&whole));
}

// Find looked for the text in the document's own characters: a phrase across a cut of a long
// paragraph or a word across a break put into it was not found.
void TestRichDocument::findAcrossCutsAndBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("from");   // offset in the text
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<int>("at");   // offset in the text, -1 for not found
    QString line;
    for (int i = 0; line.size() < 3 * PieceLength; ++i)
        line += QStringLiteral("word%1 ").arg(i);
    // The phrase around the first cut: the last word before it and the first after.
    const qsizetype cutNear = line.indexOf(QLatin1Char(' '), PieceLength - 20);
    const qsizetype phrase = line.lastIndexOf(QLatin1Char(' '), cutNear - 1) + 1;
    const QString around = line.mid(phrase, line.indexOf(QLatin1Char(' '), cutNear + 30) - phrase);
    QTest::newRow("phrase across a cut") << line << around << 0 << true << false << int(phrase);
    // Starting one character into the only match finds nothing, which shows that the search does
    // not wrap round to the beginning.
    QTest::newRow("from past it") << line << around << int(phrase) + 1 << true << false << -1;
    QTest::newRow("in capitals") << line << around.toUpper() << 0 << false << false << int(phrase);
    QTest::newRow("in capitals, case sensitive") << line << around.toUpper() << 0 << true << false << -1;
    const QString word = QStringLiteral("head ") + QString(3 * PieceLength, QLatin1Char('B')) + QStringLiteral(" tail");
    // The letters B fill offsets 5 to 4 + 3 * PieceLength, and the sought text needs 2 *
    // PieceLength of them directly before " t". The match can therefore only start at 5 + 3 *
    // PieceLength - 2 * PieceLength, which is 5 + PieceLength.
    QTest::newRow("word across breaks and a cut") << word << QString(2 * PieceLength, QLatin1Char('B')) + " t" << 10
                                                  << true << false << 5 + PieceLength;
    // The word is cut and broken inside, but these places are no word boundaries to the user, so
    // "BBB" must not pass as a whole word at one of them.
    QTest::newRow("part of a word, whole words") << word << QStringLiteral("BBB") << 0 << true << true << -1;
    QTest::newRow("a whole word after it") << word << QStringLiteral("tail") << 0 << true << true << int(word.size() - 4);
    // The line now follows "one" and its line break, four characters, so the expected offset grows
    // by 4.
    QTest::newRow("in a later paragraph") << QStringLiteral("one\n") + line << around << 2 << true << false
                                          << int(phrase + 4);
}

void TestRichDocument::findAcrossCutsAndBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, sought);
    QFETCH(int, from);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWords);
    QFETCH(int, at);
    QTextDocument doc;
    QCOMPARE(loadDocument(storedPlainText(text.split(QLatin1Char('\n'))), &doc), LoadResult::Document);
    // The document position of a text offset: the text up to it is the plain text before it.
    const auto position = [&](int offset) {
        QTextCursor c(&doc);
        int low = 0, high = doc.characterCount() - 1;
        // Finds the smallest position whose preceding text has at least offset characters. Cuts
        // and word breaks take up positions but add no plain text, so the offset can't be used
        // directly; since the text never shrinks as the position grows, halving the range works.
        // Where several positions give the same text, the result is the first of them, before the
        // cut or break.
        while (low < high) {
            const int middle = (low + high) / 2;
            c.setPosition(0);
            c.setPosition(middle, QTextCursor::KeepAnchor);
            QTextDocument part;
            copySelection(c, &part);
            if (plainText(&part).size() < offset)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const QTextCursor found = findText(&doc, sought, position(from), caseSensitive, wholeWords);
    if (at < 0) {
        QVERIFY(found.isNull());
        return;
    }
    QVERIFY(!found.isNull());
    QTextDocument part;
    copySelection(found, &part);
    // Both sides are put in lower case because the capitals row finds text in the document's own
    // case.
    QCOMPARE(plainText(&part).toLower(), sought.toLower());
    QCOMPARE(found.selectionStart(), position(at));
    // Rows with "across" in their tag must start and end in different blocks, which proves that
    // the match really crossed a cut. Renaming such a row would silently drop this check.
    if (QByteArray(QTest::currentDataTag()).contains("across"))
        QVERIFY(doc.findBlock(found.selectionStart()) != doc.findBlock(found.selectionEnd()));
}

// A link whose text goes on over a cut, or over a word's breaks, is one link: edited, all of it
// takes the new address, and its text is the user's.
void TestRichDocument::linkOverACutIsOneLink()
{
    const QString line = TestDocument::words(2 * PieceLength) + QString(600, QLatin1Char('L'));
    QTextDocument doc;
    QCOMPARE(loadDocument(storedPlainText({line}), &doc), LoadResult::Document);
    const QTextBlock piece = doc.firstBlock().next();
    QVERIFY(continuesParagraph(piece));
    // Both starts are worked out before the first pass. The first link runs from 12 characters
    // before the first cut to 12 after it; the second covers the last 602 document characters,
    // invisible word breaks included. The last cursor position is characterCount() - 1, as the
    // count includes the closing separator.
    for (const int from : {piece.position() - 12, doc.characterCount() - 1 - 602}) {
        QTextCursor link(&doc);
        link.setPosition(from);
        link.setPosition(from == piece.position() - 12 ? piece.position() + 12 : doc.characterCount() - 1,
                         QTextCursor::KeepAnchor);
        // Read before the link look is applied, as the text that the edit must offer later.
        const QString text = selectedUserText(link);
        link.mergeCharFormat(withItemTag(linkVariant(QTextCharFormat()), QStringLiteral("https://example.org/old")));
        QTextCursor caret(&doc);
        // A bare caret, three characters before the link's end, has to be enough. In the first
        // pass it stands nine characters into the second piece, so startLinkEdit() must look back
        // over the cut to find where the link begins.
        caret.setPosition(link.selectionEnd() - 3);
        const LinkEditStart start = startLinkEdit(caret);
        QVERIFY(start.onLink);
        QCOMPARE(start.text, text);
        insertLink(caret, start.text, QStringLiteral("https://example.org/new"), true);
    }
    const QList<TextItem> links = taggedItems(&doc);
    // Each link spans a cut or word breaks and still counts as one item. Two items with the new
    // address also show that no stretch was left behind with the old one.
    QCOMPARE(links.size(), 2);
    for (const TextItem &item : links)
        QCOMPARE(item.tag, QStringLiteral("https://example.org/new"));
    QCOMPARE(plainText(&doc), line);
    QCOMPARE(plainTextOfStored(saveDocument(&doc)), line);
}

// A long paragraph is one list item: every piece stands in line with its text, with the list and
// without; lines after it pasted into a list item are list items.
void TestRichDocument::longParagraphInAList()
{
    QTextDocument doc;
    setPlainTextDocument(&doc, QStringLiteral("before\n") + TestDocument::words(3 * PieceLength));
    QTextCursor caret(&doc);
    // The caret goes into the last piece on purpose: a command given there has to act on the whole
    // paragraph, which begins some blocks earlier.
    caret.setPosition(doc.lastBlock().position() + 2);
    const QTextBlock paragraph = paragraphStart(caret.block());
    const auto pieceIndents = [&] {
        QList<int> indents;
        for (QTextBlock piece = paragraph.next(); continuesParagraph(piece); piece = piece.next())
            indents << piece.blockFormat().indent();
        return indents;
    };
    QVERIFY(pieceIndents().size() >= 2);
    applyList(caret, ListKind::Bullets, standardTextStyle(NormalText));
    // The first block is the one that belongs to the list. The pieces after it take over the
    // list's indent so that their lines stand under its text, and fall back to 0 when the list is
    // removed.
    QVERIFY(paragraph.textList());
    const int listIndent = paragraph.textList()->format().indent();
    QVERIFY(listIndent > 0);
    QCOMPARE(pieceIndents(), QList<int>(pieceIndents().size(), listIndent));
    applyList(caret, ListKind::None, standardTextStyle(NormalText));
    QVERIFY(!paragraph.textList());
    QCOMPARE(pieceIndents(), QList<int>(pieceIndents().size(), 0));

    QTextDocument listed;
    setPlainTextDocument(&listed, QStringLiteral("item"));
    QTextCursor end(&listed);
    applyList(end, ListKind::Bullets, standardTextStyle(NormalText));
    end.movePosition(QTextCursor::End);
    // The first line continues "item" and makes it a long paragraph in pieces, so the blocks of
    // "second" and "third" can't be found by number and are looked up by their text.
    insertWithWordBreaks(end, TestDocument::words(3 * PieceLength) + QStringLiteral("\nsecond\nthird"),
                         standardTextStyle(NormalText));
    for (const QString &line : {QStringLiteral("second"), QStringLiteral("third")}) {
        QTextBlock block = listed.firstBlock();
        while (block.isValid() && block.text() != line)
            block = block.next();
        QVERIFY(block.isValid());
        QVERIFY(block.textList());
        QCOMPARE(block.blockFormat().indent(), listed.firstBlock().blockFormat().indent());
    }
}

// A right-to-left paragraph stays right-to-left in a piece that begins with a Latin word.
void TestRichDocument::longRightToLeftParagraphKeepsItsDirection()
{
    QString text;
    while (text.size() < PieceLength)
        text += QStringLiteral("\u0645\u0631\u062D\u0628\u0627 ");
    // Each Arabic word with its blank has 6 characters, so this is the first multiple of 6 that
    // reaches PieceLength. Were PieceLength 100, 17 words would give 102, and the Latin word would
    // start there.
    const qsizetype latin = text.size();
    while (text.size() < 2 * PieceLength)
        text += QStringLiteral("Ambrell 2024 \u0645\u0631\u062D\u0628\u0627 ");
    QTextDocument doc;
    setPlainTextDocument(&doc, text);
    const QTextBlock piece = doc.firstBlock().next();
    QVERIFY(continuesParagraph(piece));
    // The cut falls exactly before the Latin word; the extra 1 is the separator that ends the
    // first piece. Left to itself, Qt would take a block's direction from its first strong letter
    // and turn this piece left-to-right.
    QCOMPARE(piece.position(), int(latin) + 1);
    for (QTextBlock block = doc.firstBlock(); block.isValid(); block = block.next())
        QCOMPARE(block.textDirection(), Qt::RightToLeft);
    QCOMPARE(plainText(&doc), text);
}

// A link made over a selection across a cut (or a word break) took the selection's text with a
// blank for the cut and the break as a letter: the user's text changed where the link went.
void TestRichDocument::linkTextOverACutIsTheUsers()
{
    // One very long word followed by a blank and ordinary words puts both word breaks and cuts
    // inside the selection. The leading "x" stays outside it, so text before the link is covered
    // too.
    const QString line = QStringLiteral("x") + QString(PieceLength, QLatin1Char('B')) + QLatin1Char(' ')
                         + TestDocument::words(2 * PieceLength);
    QTextDocument doc;
    QCOMPARE(loadDocument(storedPlainText({line}), &doc), LoadResult::Document);
    QTextCursor selection(&doc);
    selection.setPosition(1);
    selection.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
    QCOMPARE(selectedUserText(selection), line.mid(1));
    const LinkEditStart start = startLinkEdit(selection);
    QCOMPARE(start.text, line.mid(1));
    insertLink(selection, start.text, QStringLiteral("http://example.com"));
    // Inserting the new link adds one blank after it, hence the longer text. When
    // linkOverACutIsOneLink() passes true as the last argument, the text stays the same.
    QCOMPARE(plainText(&doc), line + QLatin1Char(' '));
}

// The moc output is included because a class with Q_OBJECT is defined in a .cpp file. Slots whose
// bodies come after this point still run, as moc works from their declarations in the class.
QTEST_MAIN(TestRichDocument)
#include "tst_richdocument.moc"

void TestRichDocument::longParagraphShowsItsMarginsOnce_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("pasted web page") << false;
    QTest::newRow("loaded") << true;
}

// Every piece of a long web paragraph kept the paragraph's space below: a gap showed and printed at
// every cut. The space shows after the last piece only, and the paragraph keeps it wherever it goes.
void TestRichDocument::longParagraphShowsItsMarginsOnce()
{
    QFETCH(bool, loaded);
    // The last paragraph has no top margin, so the space above it comes from the long paragraph's
    // bottom margin alone and can be compared with a plain number.
    const QString html = QStringLiteral("<p>before</p><p style=\"margin-top:14px; margin-bottom:18px;\">")
                         + TestDocument::words(3 * PieceLength) + QStringLiteral("</p><p style=\"margin-top:0px;\">after</p>");
    QTextDocument whole;
    whole.setHtml(html);
    prepareDocument(&whole);
    QTextDocument doc;
    if (loaded) {
        QCOMPARE(loadDocument(saveDocument(&whole), &doc), LoadResult::Document);
    } else {
        doc.setHtml(html);
        prepareDocument(&doc);
        breakLongWords(&doc);
    }
    const QTextBlock first = doc.firstBlock().next();
    QVERIFY(continuesParagraph(first.next()));
    const QTextBlock last = paragraphEnd(first);
    // Together with the check above this guarantees at least three pieces, so there is one in the
    // middle that must show no space on either side.
    QVERIFY(last != first.next());

    const auto check = [&](qreal bottom) {
        // Shown: the space above before the first piece, below after the last, none at a cut.
        doc.setTextWidth(600);
        // Both documents get the same width so that their gaps can be compared.
        whole.setTextWidth(600);
        const auto gap = [](const QTextDocument &in, const QTextBlock &a) {
            QAbstractTextDocumentLayout *layout = in.documentLayout();
            return layout->blockBoundingRect(a.next()).top() - layout->blockBoundingRect(a).bottom();
        };
        for (QTextBlock piece = first; piece != last; piece = piece.next())
            QCOMPARE(gap(doc, piece), 0.0);
        QCOMPARE(gap(doc, doc.firstBlock()), gap(whole, whole.firstBlock()));
        QCOMPARE(gap(doc, last), gap(whole, whole.firstBlock().next()));
        // Compared with the number as well, since the line above would also pass if both documents
        // showed the same wrong gap.
        QCOMPARE(gap(doc, last), bottom);
        // Kept: stored, copied and written out with the paragraph's own margins.
        QCOMPARE(saveDocument(&doc), saveDocument(&whole));
        QCOMPARE(RtfWriter::toRtf(doc), RtfWriter::toRtf(whole));
        QTextDocument fromHtml;
        fromHtml.setHtml(documentHtml(&doc));
        QCOMPARE(fromHtml.firstBlock().next().blockFormat().topMargin(), 14.0);
        QCOMPARE(fromHtml.firstBlock().next().blockFormat().bottomMargin(), bottom);
        // Copied from the paragraph's start into its second piece, as that part of the whole paragraph.
        const auto copied = [](QTextDocument *in, int from, int to) {
            QTextCursor part(in);
            part.setPosition(from);
            part.setPosition(to, QTextCursor::KeepAnchor);
            return std::unique_ptr<QMimeData>(selectionMimeData(part))->data(QString::fromLatin1(storedMimeType));
        };
        const QTextBlock paragraph = whole.firstBlock().next();
        // The second piece's position counts the separator of the cut, which the uncut document
        // doesn't have. With a first piece of N characters starting at 7, the second starts at N +
        // 8, where the uncut text has reached N + 7; so 10 past it here matches 9 past it there.
        QCOMPARE(copied(&doc, first.position(), first.next().position() + 10),
                 copied(&whole, paragraph.position(), first.next().position() + 9));
    };
    check(18);
    // A failing QCOMPARE inside the lambda leaves only the lambda, so the test has to ask for
    // itself whether to go on.
    if (QTest::currentTestFailed())
        return;
    // A paragraph command sees the paragraph's own margins and sets them on the paragraph.
    const auto widen = [](QTextBlockFormat &f) { f.setBottomMargin(f.bottomMargin() + 6); };
    QTextCursor caret(first);
    // The caret stands in the second piece, neither the first block nor the last, so the change
    // has to be carried to the paragraph as a whole.
    caret.setPosition(first.next().position() + 5);
    QVERIFY(changeParagraphs(caret, widen));
    QVERIFY(changeParagraphs(QTextCursor(whole.firstBlock().next()), widen));
    check(24);
}
