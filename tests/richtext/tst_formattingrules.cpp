/*
 * Builds small documents in memory, edits them through a QTextCursor and compares the formats with
 * a snapshot or with expected values. Comparing whole format objects means that a leftover
 * property fails a test even when nothing looks different on screen. The character tests start
 * from fillThree and read back with formatsOf, while the list tests start from fillParagraphs and
 * read the marker text that QTextList computes. One list test and the tab test also save and
 * reload, since their result must survive the stored form. Every document is a local of its test,
 * so no state passes between them.
 */
#include "richtext/charformatting.h"
#include "richtext/paragraphformatting.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "testdocument.h"

#include <QTextBlock>
#include <QTextList>
#include <QtTest>

using namespace RichText;

// The formatting rules on a document: character properties, alignment, lists and tab stops.
class TestFormattingRules : public QObject
{
    Q_OBJECT
private slots:
    void flagTwiceRestores_data();
    void flagTwiceRestores();
    void caretFormatWithoutSelection();
    void coloursAndObjects();
    void typedSize_data();
    void typedSize();
    void alignmentRestores();
    void numberingJoinsNeighbours();
    void numberingContinuesOnlySameMarkerFont();
    void bulletsReplaceAndRemove();
    void tabsWithWordBarSurviveStore();

private:
    // Three fragments, none bold, italic or underlined, each formatted differently; a picture
    // between two of them.
    static void fillThree(QTextDocument *doc)
    {
        prepareDocument(doc);
        QTextCursor c(doc);
        c.insertText(QStringLiteral("plain "), standardTextStyle(NormalText));
        QTextCharFormat sized = standardTextStyle(Subheading);
        // Set outright, so that the run is not bold whatever weight the style brings.
        // flagTwiceRestores needs runs that start without the flag, or switching it off would not
        // lead back to the snapshot.
        sized.setFontWeight(QFont::Normal);
        sized.setFontPointSize(14);
        c.insertText(QStringLiteral("sized "), sized);
        // The picture becomes a fragment with an image format between two text runs, so a
        // selection of the whole document takes in an object that character edits have to treat
        // differently.
        insertPicture(c, TestDocument::picture());
        // This run carries a tag, a background and a foreground together. An edit of one property
        // that rebuilt the format instead of merging into it would lose the others here.
        QTextCharFormat tagged = withItemTag(standardTextStyle(NormalText), QStringLiteral("https://example.org"));
        tagged.setBackground(QColor(255, 255, 0));
        tagged.setForeground(QColor(0, 0, 128));
        c.insertText(QStringLiteral("tagged"), tagged);
    }
    // Walks the fragments of the first block only, which is the whole text after fillThree.
    // Neighbouring characters of equal format share a fragment, so the length of the list also
    // shows whether an edit split or merged runs.
    static QList<QTextCharFormat> formatsOf(const QTextDocument *doc)
    {
        QList<QTextCharFormat> out;
        for (auto it = doc->begin().begin(); !it.atEnd(); ++it)
            out.append(it.fragment().charFormat());
        return out;
    }
    static QTextCursor selectAll(QTextDocument *doc)
    {
        QTextCursor c(doc);
        c.select(QTextCursor::Document);
        return c;
    }
    // Paragraphs "A", "B", "C" in the normal text style.
    static void fillParagraphs(QTextDocument *doc, int count = 3)
    {
        prepareDocument(doc);
        QTextCursor c(doc);
        // The document already has its first block, so a new one is inserted only from the second
        // letter on: a count of 3 gives blocks 0 to 2.
        for (int i = 0; i < count; ++i) {
            if (i)
                c.insertBlock();
            c.insertText(QString(QChar('A' + i)), standardTextStyle(NormalText));
        }
    }
    // The cursor stands at the start of the block with nothing selected, so an edit through it has
    // to act on the paragraph around the caret.
    static QTextCursor paragraph(QTextDocument *doc, int index)
    {
        return QTextCursor(doc->findBlockByNumber(index));
    }
    // An empty string means that the block is in no list. The number is the item's place in its
    // own list, so "1." on a later paragraph shows that a new list begins there.
    static QString marker(QTextDocument *doc, int index)
    {
        const QTextBlock block = doc->findBlockByNumber(index);
        return block.textList() ? block.textList()->itemText(block) : QString();
    }
};

void TestFormattingRules::flagTwiceRestores_data()
{
    QTest::addColumn<int>("flag");
    QTest::newRow("bold") << 0;
    QTest::newRow("italic") << 1;
    QTest::newRow("underline") << 2;
}

void TestFormattingRules::flagTwiceRestores()
{
    QFETCH(int, flag);
    // Maps the row's number to an edit: 0 is bold, 1 italic, anything else underline. The font
    // check further down repeats the mapping, so a new row has to be added in both.
    auto edit = [flag](bool on) {
        return flag == 0 ? CharEdits::bold(on) : flag == 1 ? CharEdits::italic(on) : CharEdits::underline(on);
    };
    QTextDocument doc;
    fillThree(&doc);
    const QList<QTextCharFormat> before = formatsOf(&doc);
    QTextCursor all = selectAll(&doc);
    QVERIFY(changeCharFormat(all, edit(true)));
    // One undo step.
    doc.undo();
    // A single undo must bring back all the fragments. With one step for each fragment, only the
    // last change would be reverted here.
    QCOMPARE(formatsOf(&doc), before);
    doc.redo();
    const QList<QTextCharFormat> on = formatsOf(&doc);
    QCOMPARE(on.size(), before.size());
    for (int i = 0; i < on.size(); ++i) {
        if (before.at(i).isImageFormat()) {
            QCOMPARE(on.at(i), before.at(i));   // the picture keeps its format
            continue;
        }
        const QFont font = on.at(i).font();
        QVERIFY(flag == 0 ? font.bold() : flag == 1 ? font.italic() : font.underline());
        QCOMPARE(itemTag(on.at(i)), itemTag(before.at(i)));
        QCOMPARE(on.at(i).background(), before.at(i).background());
    }
    // The cursor still selects the whole text, because undo and redo changed formats but no
    // characters.
    QVERIFY(changeCharFormat(all, edit(false)));
    QCOMPARE(formatsOf(&doc), before);
    // The flag is already off everywhere, so the second call has nothing to change and reports
    // that with false.
    QVERIFY(!changeCharFormat(all, edit(false)));
}

void TestFormattingRules::caretFormatWithoutSelection()
{
    QTextDocument doc;
    fillThree(&doc);
    const QList<QTextCharFormat> before = formatsOf(&doc);
    QTextCursor caret(&doc);
    caret.setPosition(3);
    // Without a selection the call still returns true, but it changes only the format the cursor
    // carries for text to come; the document stays as it was.
    QVERIFY(changeCharFormat(caret, CharEdits::fontSize(14)));
    QCOMPARE(formatsOf(&doc), before);
    QCOMPARE(caret.charFormat().fontPointSize(), 14.0);
    caret.insertText(QStringLiteral("x"));
    // The x goes in at position 3 and splits "plain " into "pla", "x" and "in ". The first part
    // keeps its 8 points.
    QCOMPARE(doc.begin().begin().fragment().charFormat().fontPointSize(), 8.0);
    QCOMPARE(doc.findBlock(3).begin().fragment().charFormat().fontPointSize(), 8.0);
    QTextCursor typed(&doc);
    // A cursor reports the format of the character before it, so position 4 reads the x.
    typed.setPosition(4);
    QCOMPARE(typed.charFormat().fontPointSize(), 14.0);
}

void TestFormattingRules::coloursAndObjects()
{
    QTextDocument doc;
    fillThree(&doc);
    QTextCursor all = selectAll(&doc);
    changeCharFormat(all, CharEdits::textColor(QColor(255, 0, 0)));
    changeCharFormat(all, CharEdits::highlight(QColor(0, 255, 0)));
    for (const QTextCharFormat &f : formatsOf(&doc)) {
        if (f.isImageFormat())
            continue;
        QCOMPARE(f.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(f.background().color(), QColor(0, 255, 0));
    }
    // "Automatic" and "None" clear the two, down to window text and no background.
    changeCharFormat(all, CharEdits::textColor(QColor()));
    changeCharFormat(all, CharEdits::highlight(QColor()));
    for (const QTextCharFormat &f : formatsOf(&doc)) {
        // The property itself must be gone; a brush in a default colour would look the same but
        // stay in the format. This loop checks the picture too.
        QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(!f.hasProperty(QTextFormat::BackgroundBrush));
    }
    // The font dialog's font keeps the tag, the link and the background.
    QTextCursor link(&doc);
    // characterCount() includes the closing paragraph separator, so count - 1 is the end of the
    // text and count - 5 takes in the last four characters, "gged". They become a run of their
    // own, which last() reads below.
    link.setPosition(doc.characterCount() - 5);
    link.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
    changeCharFormat(link, CharEdits::highlight(QColor(1, 2, 3)));
    QFont font(QStringLiteral("Serif"), 20);
    font.setItalic(true);
    font.setStrikeOut(true);
    changeCharFormat(link, CharEdits::dialogFont(font, QColor(9, 9, 9)));
    const QTextCharFormat f = formatsOf(&doc).last();
    QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Serif")});
    QCOMPARE(f.fontPointSize(), 20.0);
    QVERIFY(f.fontItalic() && f.fontStrikeOut() && f.fontWeight() == QFont::Normal);
    QCOMPARE(f.foreground().color(), QColor(9, 9, 9));
    QCOMPARE(f.background().color(), QColor(1, 2, 3));
    QCOMPARE(itemTag(f), QStringLiteral("https://example.org"));
}

void TestFormattingRules::typedSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");   // -1: nothing
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("letters") << QStringLiteral("abc") << 10;
    // Text that is not a whole number gives 10, just as letters do; the fraction is neither cut to
    // 12 nor rounded to 13.
    QTest::newRow("fraction") << QStringLiteral("12.5") << 10;
    QTest::newRow("listed") << QStringLiteral("12") << 12;
    QTest::newRow("spaces") << QStringLiteral(" 14 ") << 14;
    // Whole numbers outside the range move to its nearer end: 0 and -7 become 1, 5000 becomes
    // 1638.
    QTest::newRow("zero") << QStringLiteral("0") << 1;
    QTest::newRow("negative") << QStringLiteral("-7") << 1;
    QTest::newRow("huge") << QStringLiteral("5000") << 1638;
    // Too long for an integer, so it counts as unreadable and gives 10, not the upper limit of
    // 1638.
    QTest::newRow("beyond any number") << QStringLiteral("99999999999999999999999") << 10;
}

void TestFormattingRules::typedSize()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    const std::optional<int> typed = typedFontSize(text);
    // Only the empty row expects no value, and its -1 makes the right side false. The optional is
    // read only when it holds something.
    QCOMPARE(typed.has_value(), size >= 0);
    if (typed)
        QCOMPARE(*typed, size);
}

void TestFormattingRules::alignmentRestores()
{
    QTextDocument doc;
    TestDocument::fill(&doc);
    QTextCursor first(doc.begin());
    const QTextBlockFormat before = first.blockFormat();
    QVERIFY(setAlignment(first, ParagraphAlignment::Center));
    QCOMPARE(paragraphAlignment(doc.begin().blockFormat()), ParagraphAlignment::Center);
    QVERIFY(setAlignment(first, ParagraphAlignment::Left));
    // Going back to left must leave no trace of the centring, so the complete block format is
    // compared and not just the alignment.
    QCOMPARE(doc.begin().blockFormat(), before);
    QVERIFY(!setAlignment(first, ParagraphAlignment::Left));

    // A selection over three paragraphs changes all three.
    QTextCursor three(doc.begin());
    // Two steps end at the start of the third paragraph, with none of its characters selected. It
    // must be aligned all the same.
    three.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
    setAlignment(three, ParagraphAlignment::Right);
    for (QTextBlock b = doc.begin(); b.blockNumber() < 3; b = b.next())
        QCOMPARE(paragraphAlignment(b.blockFormat()), ParagraphAlignment::Right);
}

void TestFormattingRules::numberingJoinsNeighbours()
{
    QTextDocument doc;
    fillParagraphs(&doc);
    const QTextCharFormat caret = standardTextStyle(NormalText);
    // Paragraphs 0 and 2 do not touch, so each starts a list and both read "1.".
    applyList(paragraph(&doc, 0), ListKind::Numbering, caret);
    applyList(paragraph(&doc, 2), ListKind::Numbering, caret);
    QCOMPARE(marker(&doc, 0), QStringLiteral("1."));
    QCOMPARE(marker(&doc, 2), QStringLiteral("1."));
    // Paragraph 1 now stands between two numbered lists. It joins the one above as "2.", and the
    // one below is not drawn in but stays at "1.".
    applyList(paragraph(&doc, 1), ListKind::Numbering, caret);
    QCOMPARE(marker(&doc, 0), QStringLiteral("1."));
    QCOMPARE(marker(&doc, 1), QStringLiteral("2."));
    QCOMPARE(marker(&doc, 2), QStringLiteral("1."));
    QCOMPARE(listKindAt(paragraph(&doc, 1)), ListKind::Numbering);
    QCOMPARE(doc.indentWidth(), qreal(ListIndentWidth));

    // The stored form keeps the two lists apart.
    QTextDocument reloaded;
    // If the two adjacent lists ran together on loading, the last paragraph would read "3." here.
    QCOMPARE(loadDocument(saveDocument(&doc), &reloaded), LoadResult::Document);
    QCOMPARE(marker(&reloaded, 1), QStringLiteral("2."));
    QCOMPARE(marker(&reloaded, 2), QStringLiteral("1."));
}

void TestFormattingRules::numberingContinuesOnlySameMarkerFont()
{
    QTextDocument doc;
    fillParagraphs(&doc, 4);
    const QTextCharFormat caret = standardTextStyle(NormalText);
    QTextCursor firstTwo = paragraph(&doc, 0);
    firstTwo.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    applyList(firstTwo, ListKind::Numbering, caret);
    QCOMPARE(marker(&doc, 1), QStringLiteral("2."));
    applyList(paragraph(&doc, 2), ListKind::Numbering, caret);
    QCOMPARE(marker(&doc, 2), QStringLiteral("3."));
    // Another size at the caret: a list of its own.
    QTextCharFormat bigger = caret;
    bigger.setFontPointSize(14);
    // The caret's format decides whether numbering goes on. At 14 points it no longer matches the
    // list above, so the count restarts, and the paragraph's own character format, with which Qt
    // draws the marker, takes the new size.
    applyList(paragraph(&doc, 3), ListKind::Numbering, bigger);
    QCOMPARE(marker(&doc, 3), QStringLiteral("1."));
    QCOMPARE(doc.findBlockByNumber(3).charFormat().fontPointSize(), 14.0);
}

void TestFormattingRules::bulletsReplaceAndRemove()
{
    QTextDocument doc;
    fillParagraphs(&doc);
    const QTextBlockFormat before = doc.findBlockByNumber(1).blockFormat();
    const QTextCharFormat caret = standardTextStyle(NormalText);
    applyList(paragraph(&doc, 1), ListKind::Numbering, caret);
    applyList(paragraph(&doc, 1), ListKind::Bullets, caret);
    QCOMPARE(listKindAt(paragraph(&doc, 1)), ListKind::Bullets);
    QCOMPARE(doc.findBlockByNumber(1).textList()->format().style(), QTextListFormat::ListDisc);
    applyList(paragraph(&doc, 1), ListKind::None, caret);
    QCOMPARE(listKindAt(paragraph(&doc, 1)), ListKind::None);
    // Neither the list nor an indent may remain in the block format after numbering, bullets and
    // removal.
    QCOMPARE(doc.findBlockByNumber(1).blockFormat(), before);
    // Removing where there is no list leaves the paragraph alone.
    applyList(paragraph(&doc, 0), ListKind::None, caret);
    QCOMPARE(doc.begin().blockFormat(), before);

    // Lists inside a table of the selection are left alone.
    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    QTextTable *table = insertStandardTable(end, 1, 1);
    applyList(table->cellAt(0, 0).firstCursorPosition(), ListKind::Bullets, caret);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    // The selection spans the plain paragraphs and the table cell. Only the former take the
    // numbering.
    applyList(all, ListKind::Numbering, caret);
    QCOMPARE(listKindAt(table->cellAt(0, 0).firstCursorPosition()), ListKind::Bullets);
    QCOMPARE(listKindAt(paragraph(&doc, 0)), ListKind::Numbering);
}

void TestFormattingRules::tabsWithWordBarSurviveStore()
{
    QTextDocument doc;
    fillParagraphs(&doc, 1);
    const QList<RulerTab> tabs = {{30, TabAlign::Left},   {60, TabAlign::Center}, {90, TabAlign::Right},
                                  {120, TabAlign::Decimal}, {150, TabAlign::WordBar}};
    changeParagraphs(paragraph(&doc, 0), [&](QTextBlockFormat &f) { setRulerTabs(f, tabs); });
    const QTextBlockFormat stored = doc.begin().blockFormat();
    QCOMPARE(rulerTabs(stored), tabs);
    // Qt has no tab type for a word bar. The stop is therefore kept as a left tab, and a second
    // property holds the positions of the bars, here 150, from which rulerTabs can tell the two
    // apart.
    QCOMPARE(stored.tabPositions().last().type, QTextOption::LeftTab);   // laid out as a left stop
    QCOMPARE(wordBarPositions(stored), QList<qreal>{150});

    QTextDocument reloaded;
    QCOMPARE(loadDocument(saveDocument(&doc), &reloaded), LoadResult::Document);
    QCOMPARE(rulerTabs(reloaded.begin().blockFormat()), tabs);

    // Removing the word-bar stop drops the property with it.
    QList<RulerTab> fewer = tabs;
    fewer.removeLast();
    QTextBlockFormat f = stored;
    setRulerTabs(f, fewer);
    QVERIFY(!f.hasProperty(WordBarTabs));
    // An empty list removes the tab property instead of storing an empty one.
    setRulerTabs(f, {});
    QVERIFY(!f.hasProperty(QTextFormat::TabPositions));
}

// The macro supplies main() and the application object that fonts need. The moc file is included
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestFormattingRules)
#include "tst_formattingrules.moc"
