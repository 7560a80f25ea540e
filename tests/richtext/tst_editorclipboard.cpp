/*
 * Tests both directions of the editor's clipboard: pasteData() turns offered formats into document
 * content and reports a PasteOutcome, and editorCopyData() turns a selection into formats. Many
 * tests fill a QMimeData by hand and paste it into a bare document, then look at its text, formats
 * and picture store. Those about messages paste through a TestHost's view, with an interceptor
 * that is set before the paste and taken out right after it. Several also save the result and
 * compare what comes back, since a paste must not bring in what the stored form would lose.
 */
#include "richtext/clipboard.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/editorclipboard.h"
#include "richtext/ui/richtextview.h"
#include "shell/ui/messagebox.h"
#include "testdocument.h"
#include "testhost.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFrame>
#include <QtTest>

#include <memory>

using namespace RichText;

// What the editor's copy gives and its paste takes, and what pasted HTML may never reach.
class TestEditorClipboard : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the private slots as tests; one whose name ends in _data fills the table of rows
    // for the test named before the suffix.
    void pasteOrder_data();
    void pasteOrder();
    void storedPasteKeepsPicturesApart();
    void htmlLoadsNothingFromOutside();
    void pictureLimits();
    void refusedPictureShowsMessage();
    void pastePastTheReaderIsCut();
    void copyOfOnePictureCarriesTheImage();
    void pastedPhotoKeepsItsBytes();
    void pastedLongWordGetsBreaks_data();
    void pastedLongWordGetsBreaks();
    void pastedLinksWorkAtOnce();
    void pastedHeadingsKeepTheirSize();
    void leftOutPicturesShowMessage();
    void copiedFormatsAsWrittenAtOnce_data();
    void copiedFormatsAsWrittenAtOnce();

private:
    // Goes through the blocks in document order, table cells included. Neighbouring pictures with
    // an equal format share one fragment and count once, so two names also mean two different
    // formats.
    static QStringList imageNames(const QTextDocument *doc)
    {
        QStringList names;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    names << it.fragment().charFormat().toImageFormat().name();
        return names;
    }
    // Uses the picture store's own encoder, so the result can be compared byte for byte with what
    // a document gives back.
    static QByteArray png(int size)
    {
        return PictureStore::encodePng(TestDocument::picture(size));
    }
};

void TestEditorClipboard::pasteOrder_data()
{
    // `offered` lists the kinds put on the clipboard, `text` and `pictures` what must arrive.
    // Going down, a row drops the kind that won in the row above, which shows the next one in
    // rank. The picture row expects empty text because plainText() leaves the picture out.
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pictures");
    QTest::newRow("stored first") << QStringList{"stored", "image", "html", "text"} << "stored" << 0;
    QTest::newRow("then a picture") << QStringList{"image", "html", "text"} << "" << 1;
    QTest::newRow("then html") << QStringList{"html", "text"} << "html" << 0;
    QTest::newRow("then text") << QStringList{"text"} << "text" << 0;
}

void TestEditorClipboard::pasteOrder()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, text);
    QFETCH(int, pictures);
    QMimeData data;
    if (offered.contains(QLatin1String("stored"))) {
        QTextDocument part;
        prepareDocument(&part);
        // Written as a heading, so the check of the style number further down can tell that the
        // formatting came along with the word.
        QTextCursor(&part).insertText(QStringLiteral("stored"), standardTextStyle(Heading));
        data.setData(QString::fromLatin1(storedMimeType), saveDocument(&part));
    }
    if (offered.contains(QLatin1String("image")))
        data.setImageData(TestDocument::picture());
    if (offered.contains(QLatin1String("html")))
        data.setHtml(QStringLiteral("<b>html</b>"));
    if (offered.contains(QLatin1String("text")))
        data.setText(QStringLiteral("text"));

    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    QCOMPARE(pasteData(c, &data), PasteOutcome::Inserted);
    QCOMPARE(plainText(&doc), text);
    QCOMPARE(imageNames(&doc).size(), pictures);
    if (text == QLatin1String("stored")) {
        QTextCursor at(&doc);
        // A cursor reports the format of the character before it, so position 1 asks about the
        // first letter.
        at.setPosition(1);
        QCOMPARE(textStyleNumber(at.charFormat()), int(Heading));
    }
    if (text == QLatin1String("html")) {
        QTextCursor at(&doc);
        at.setPosition(1);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    }
    // One paste is one undo step.
    doc.undo();
    QCOMPARE(plainText(&doc), QString());
}

void TestEditorClipboard::storedPasteKeepsPicturesApart()
{
    QTextDocument target;
    prepareDocument(&target);
    QTextCursor c(&target);
    // The two pictures differ in size, 16 and 30, so that their bytes tell which one a name leads
    // to.
    insertPicturePng(c, png(16));
    QTextDocument source;
    prepareDocument(&source);
    QTextCursor s(&source);
    insertPicturePng(s, png(30));   // the same first name in its own store
    QMimeData data;
    data.setData(QString::fromLatin1(storedMimeType), saveDocument(&source));

    QCOMPARE(pasteData(c, &data), PasteOutcome::Inserted);
    const QStringList names = imageNames(&target);
    QCOMPARE(names.size(), 2);
    QVERIFY(names.at(0) != names.at(1));
    // Both names are looked up in the target: had the pasted picture taken over the first one's
    // name, this would give the bytes of the 30-pixel picture.
    QCOMPARE(picturePng(&target, names.at(0)), png(16));
    QCOMPARE(picturePng(&target, names.at(1)), png(30));
}

void TestEditorClipboard::htmlLoadsNothingFromOutside()
{
    QTemporaryDir dir;
    // The picture and the style sheet really exist on disk, so an attempt to load them would
    // succeed and show in the document.
    const QString file = dir.filePath(QStringLiteral("local.png"));
    {
        // The file is closed at the end of this scope, which puts its content on disk before the
        // paste.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(12));
    }
    const QString css = dir.filePath(QStringLiteral("style.css"));
    {
        QFile f(css);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("p { color: #ff0000; }");
    }
    // %1 is the style sheet, %2 the local picture and %3 the picture given as data. The local one
    // is tried as a plain path, as a file address and as a background of a span, a table and a
    // cell.
    const QString html = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head><body>"
        "<p>A<img src=\"%2\"><img src=\"file://%2\"><img src=\"http://example.invalid/x.png\">"
        "<img src=\"data:image/png;base64,%3\">"
        "<span style=\"background-image: url(%2)\">B</span></p>"
        "<table style=\"background-image: url(%2)\"><tr><td background=\"%2\">C</td></tr></table></body></html>")
                             .arg(css, file, QString::fromLatin1(png(10).toBase64()));
    QMimeData data;
    data.setHtml(html);
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    // The outcome speaks of pictures left out even though one picture was inserted.
    QCOMPARE(pasteData(c, &data), PasteOutcome::PicturesLeftOut);

    // Only the data picture came in, under a name of our store.
    const QStringList names = imageNames(&doc);
    QCOMPARE(names.size(), 1);
    QCOMPARE(picturePng(&doc, names.first()), png(10));
    // The letters close up because plainText() skips the picture between them.
    QVERIFY(plainText(&doc).contains(QLatin1String("AB")));
    // The style sheet was never read.
    QTextCursor first(&doc);
    // Position 1 gives the format of the "A", which the style sheet's rule for p would have made
    // red.
    first.setPosition(1);
    QVERIFY(first.charFormat().foreground().color() != QColor(255, 0, 0));
    // No background picture left anywhere.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QVERIFY(!b.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl));
        for (auto it = b.begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().hasProperty(QTextFormat::BackgroundImageUrl));
    }
    // Visits the whole tree of frames with a list of those still to do. A table is a frame too, so
    // its own format is checked along with the root's.
    QList<QTextFrame *> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *f = frames.takeLast();
        QVERIFY(!f->frameFormat().hasProperty(QTextFormat::BackgroundImageUrl));
        frames << f->childFrames();
    }
}

void TestEditorClipboard::pictureLimits()
{
    StoredLimits limits;
    // 400 pixels: a 21 x 21 picture has 441 and is refused, a 20 x 20 one has exactly 400 and
    // fits.
    limits.maxPicturePixels = 20 * 20;
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);

    QMimeData large;
    large.setImageData(TestDocument::picture(21));
    QCOMPARE(pasteData(c, &large, limits), PasteOutcome::PictureRefused);
    // The same picture as encoded bytes, since the limit must hold for either way of offering it.
    QMimeData largePng;
    largePng.setData(QStringLiteral("image/png"), png(21));
    QCOMPARE(pasteData(c, &largePng, limits), PasteOutcome::PictureRefused);
    // An empty document still counts its last paragraph mark, so 1 means that nothing was left
    // behind by the two refusals.
    QCOMPARE(doc.characterCount(), 1);

    QMimeData fits;
    fits.setImageData(TestDocument::picture(20));
    QCOMPARE(pasteData(c, &fits, limits), PasteOutcome::Inserted);
    QCOMPARE(imageNames(&doc).size(), 1);

    // A PNG signature alone takes 8 bytes, so no picture fits in 10. With 64 pixels this one is
    // well below the pixel limit, which leaves the byte limit as the reason for the refusal.
    limits.maxPictureBytes = 10;
    QMimeData bytes;
    bytes.setImageData(TestDocument::picture(8));
    QCOMPARE(pasteData(c, &bytes, limits), PasteOutcome::PictureRefused);
}

void TestEditorClipboard::refusedPictureShowsMessage()
{
    QList<ShownMessage> shown;
    // The interceptor answers in place of the user, so no box waits for a click. It refers to the
    // local list and must be removed before the list goes out of scope.
    setMessageInterceptor([&](const ShownMessage &m) {
        shown << m;
        return QMessageBox::Ok;
    });
    Options options;
    TestHost host(&options);
    host.showRecord({});
    QMimeData huge;
    // Above the stored form's pixel limit without any pixels to decode.
    QByteArray header = png(4);
    header[16] = 0x7f;   // width  0x7f000004
    header[20] = 0x7f;   // height 0x7f000004
    huge.setData(QStringLiteral("image/png"), header);
    // A small picture that would fit is offered as well: the paste must refuse the large one and
    // not quietly take this instead.
    huge.setImageData(TestDocument::picture(4));
    host.editor->view(RichTextEditor::Page::General)->pasteData(&huge);
    setMessageInterceptor({});
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().messageBoxUp);
    QCOMPARE(host.editor->document()->characterCount(), 1);
    // A refused paste is no change to the record, so Apply stays off.
    QVERIFY(!host.apply->isEnabled());
}

namespace {
// Looking at the root's direct children is enough, as a table inside another one implies the outer
// one. Any other kind of child frame would count as well.
bool hasTable(const QTextDocument *doc)
{
    return !doc->rootFrame()->childFrames().isEmpty();
}
} // namespace

void TestEditorClipboard::pastePastTheReaderIsCut()
{
    // A spreadsheet range larger than a stored table may be: plain text, nothing that reads back
    // as something else after a save.
    StoredLimits limits;
    // The table built below has 4 x 4 = 16 cells, six more than allowed.
    limits.maxCellsPerTable = 10;
    QString html = QStringLiteral("<table>");
    for (int r = 0; r < 4; ++r) {
        html += QStringLiteral("<tr>");
        for (int col = 0; col < 4; ++col)
            html += QStringLiteral("<td>r%1c%2</td>").arg(r).arg(col);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table><p>Budget 2025</p>");
    QMimeData sheet;
    sheet.setHtml(html);
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    QCOMPARE(pasteData(c, &sheet, limits), PasteOutcome::Cut);
    QVERIFY(!hasTable(&doc));
    // The last cell's text and the paragraph behind the table show that the cells' words were kept
    // though the table was not.
    QVERIFY(doc.toPlainText().contains(QStringLiteral("r3c3")));
    QVERIFY(doc.toPlainText().endsWith(QStringLiteral("Budget 2025")));
    // Starts with a value other than the expected one, so the comparison proves that
    // saveDocument() set it.
    StoredLimit over = StoredLimit::Pictures;
    QVERIFY(!saveDocument(&doc, &over, limits).isEmpty());
    QCOMPARE(over, StoredLimit::None);

    // Text beyond the length the reader takes is shortened to what fits.
    limits = {};
    // The limit counts the pasted text, not what is there already: "ab" stays and ten of the
    // sixteen characters follow, which makes twelve in the document.
    limits.maxTextLength = 10;
    QMimeData text;
    text.setText(QStringLiteral("0123456789abcdef"));
    QTextDocument short_;
    QTextCursor s(&short_);
    s.insertText(QStringLiteral("ab"));
    QCOMPARE(pasteData(s, &text, limits), PasteOutcome::Cut);
    QCOMPARE(short_.toPlainText(), QStringLiteral("ab01234567"));

    // In the editor a message says so: 17 tables inside one another.
    QList<ShownMessage> shown;
    setMessageInterceptor([&](const ShownMessage &m) {
        shown << m;
        return QMessageBox::Ok;
    });
    Options options;
    TestHost host(&options);
    host.showRecord({});
    QString nested = QStringLiteral("deep");
    // Wraps the word from the inside out, one table per round.
    for (int i = 0; i < 17; ++i)
        nested = QStringLiteral("<table><tr><td>%1</td></tr></table>").arg(nested);
    QMimeData deep;
    deep.setHtml(nested);
    host.editor->view(RichTextEditor::Page::General)->pasteData(&deep);
    setMessageInterceptor({});
    QCOMPARE(shown.size(), 1);
    // The nested tables are gone as a whole, not just the innermost one, while the word inside
    // them stays.
    QVERIFY(!hasTable(host.editor->document()));
    QVERIFY(host.editor->document()->toPlainText().contains(QStringLiteral("deep")));
}

void TestEditorClipboard::copyOfOnePictureCarriesTheImage()
{
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"));
    insertPicture(c, TestDocument::picture(16));
    c.insertText(QStringLiteral("b"));

    // The "a" lies between positions 0 and 1 and the picture between 1 and 2, so this selects the
    // picture and nothing else.
    QTextCursor picture(&doc);
    picture.setPosition(1);
    picture.setPosition(2, QTextCursor::KeepAnchor);
    // The caller owns the returned data, hence the unique_ptr here and the reset() below.
    std::unique_ptr<QMimeData> data(editorCopyData(picture));
    QVERIFY(data && data->hasImage());
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(16, 16));
    QVERIFY(data->hasFormat(QString::fromLatin1(storedMimeType)));

    // One letter more than the picture: the copy is then mixed content and offers HTML but no
    // image.
    QTextCursor text(&doc);
    text.setPosition(0);
    text.setPosition(2, QTextCursor::KeepAnchor);
    data.reset(editorCopyData(text));
    QVERIFY(data && !data->hasImage() && data->hasHtml());
    // With nothing selected there is no data object at all.
    QTextCursor none(&doc);
    QVERIFY(!editorCopyData(none));
}

void TestEditorClipboard::pastedPhotoKeepsItsBytes()
{
    // JPEG loses detail when encoded, so a picture that was decoded and written again would hardly
    // have the same bytes. Equal bytes at the end show that the original data went into the store.
    QByteArray jpeg;
    {
        // The buffer is closed at the end of this scope, before its bytes are used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(TestDocument::picture(40).save(&buffer, "jpeg"));
    }
    // As HTML with the picture as data, and as the picture alone.
    QMimeData html;
    html.setHtml(QStringLiteral("<p>A<img src=\"data:image/jpeg;base64,%1\"></p>").arg(QString::fromLatin1(jpeg.toBase64())));
    QMimeData picture;
    picture.setData(QStringLiteral("image/jpeg"), jpeg);
    for (const QMimeData *data : {&html, &picture}) {
        QTextDocument doc;
        prepareDocument(&doc);
        QTextCursor c(&doc);
        QCOMPARE(pasteData(c, data), PasteOutcome::Inserted);
        const QStringList names = imageNames(&doc);
        QCOMPARE(names.size(), 1);
        QCOMPARE(pictureBytes(&doc, names.first()), jpeg);
    }
}

void TestEditorClipboard::pastedLongWordGetsBreaks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("html") << "html";
}

void TestEditorClipboard::pastedLongWordGetsBreaks()
{
    // A pasted word of thousands of letters gets break opportunities for the layout, as text
    // read into a document does (its layout would otherwise take time in the square of its
    // length); copied out again, it is the word that was pasted.
    QFETCH(QString, kind);
    // Pieces of at most MaxWordLength letters need three runs for this length, so at least two
    // breaks have to go in.
    const QString word(2 * MaxWordLength + 10, QLatin1Char('x'));
    const QString pasted = QStringLiteral("before ") + word + QStringLiteral(" after");
    QMimeData data;
    // The bold part ends after 100 letters, in the middle of the word, so a run has to be measured
    // across a change of format and not fragment by fragment.
    if (kind == QLatin1String("html"))
        data.setHtml(QStringLiteral("<p>before <b>") + word.left(100) + QStringLiteral("</b>") + word.mid(100)
                     + QStringLiteral(" after</p>"));
    else
        data.setText(pasted);
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    QCOMPARE(pasteData(c, &data), PasteOutcome::Inserted);
    QString laidOut;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        laidOut += b.text();
    QString unbroken = laidOut;
    // U+200B, the zero-width space, is the break opportunity. With it taken out the text must be
    // exactly what was pasted.
    unbroken.remove(QChar(0x200B));
    QCOMPARE(unbroken, pasted);
    // The zero-width space is named besides \s, which does not match it. Each run left over is a
    // stretch the layout cannot break.
    const QStringList runs = laidOut.split(QRegularExpression(QStringLiteral("[\\s\\x{200B}]")));
    for (const QString &run : runs)
        QVERIFY2(run.size() <= MaxWordLength, qPrintable(QString::number(run.size())));

    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    const std::unique_ptr<QMimeData> copied(editorCopyData(all));
    QVERIFY(copied);
    QCOMPARE(copied->text(), pasted);
    QVERIFY(!copied->html().contains(QChar(0x200B)));
    // RTF writes such a character as a decimal number, and 0x200B is 8203.
    QVERIFY(!copied->data(QStringLiteral("text/rtf")).contains("\\u8203"));
    QCOMPARE(plainTextOfStored(copied->data(QString::fromLatin1(storedMimeType))), pasted);
}

// A link pasted as HTML shows its target and follows on Ctrl+click as it does once stored and
// read back, in a table too.
void TestEditorClipboard::pastedLinksWorkAtOnce()
{
    RichTextView view;
    prepareDocument(view.document());
    view.resize(400, 200);
    view.show();
    // linkAt() goes by a point in the viewport, so the view needs a real size and layout first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QMimeData data;
    data.setHtml(QStringLiteral("<p>Go to <a href=\"https://pasted.example/x\">the shop</a> now</p>"
                                "<table><tr><td>Write <a href=\"mailto:a@example.com\">to us</a></td></tr></table>"));
    view.pasteData(&data);
    const std::pair<QString, QString> links[] = {{QStringLiteral("the shop"), QStringLiteral("https://pasted.example/x")},
                                                 {QStringLiteral("to us"), QStringLiteral("mailto:a@example.com")}};
    for (const auto &[text, target] : links) {
        QTextCursor at = view.document()->find(text);
        QVERIFY(!at.isNull());
        // Two letters into the link, so the point tested lies inside its text and not at its edge.
        // Setting the position also drops the selection made by find().
        at.setPosition(at.selectionStart() + 2);
        QCOMPARE(view.linkAt(view.cursorRect(at).center()), target);
    }
}

// Qt gives HTML headings and `font-size: large` a size relative to the document's default font,
// which the stored form has no place for: what the editor showed before saving comes back.
void TestEditorClipboard::pastedHeadingsKeepTheirSize()
{
    // Both documents get the same default font, as relative sizes would otherwise come out
    // differently for a reason that has nothing to do with saving.
    QFont base;
    base.setPointSizeF(10);
    const auto lineHeights = [](QTextDocument *doc) {
        QList<qreal> heights;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // Called for its effect: Qt lays out lazily, and asking for the rectangle makes sure
            // the block has a line to measure.
            doc->documentLayout()->blockBoundingRect(b);
            heights << b.layout()->lineAt(0).height();
        }
        return heights;
    };
    QTextDocument pasted;
    prepareDocument(&pasted);
    pasted.setDefaultFont(base);
    QMimeData data;
    // Five paragraphs, at indexes 0 to 4: h1, h2, the one that begins with large text, h5 and
    // plain body.
    data.setHtml(QStringLiteral("<h1 style=\"font-family: serif\">Heading</h1><h2>Zutaten</h2>"
                                "<p><span style=\"font-size: large\">Large</span> body</p><h5>Small</h5><p>Body</p>"));
    QTextCursor c(&pasted);
    QCOMPARE(pasteData(c, &data), PasteOutcome::Inserted);
    const QList<qreal> shown = lineHeights(&pasted);
    QCOMPARE(shown.size(), 5);
    // Collected as text just for the failure message.
    QStringList heights;
    for (qreal height : shown)
        heights << QString::number(height);
    // h1, h2 and "large" above the body, h5 below it.
    QVERIFY2(shown.at(0) > shown.at(1) && shown.at(1) > shown.at(4) && shown.at(2) > shown.at(4)
                 && shown.at(3) < shown.at(4),
             qPrintable(heights.join(u' ')));
    QTextDocument reopened;
    prepareDocument(&reopened);
    reopened.setDefaultFont(base);
    QCOMPARE(loadDocument(saveDocument(&pasted), &reopened), LoadResult::Document);
    // Line heights stand in for the font sizes: they are what the user sees, however the size is
    // expressed in the format.
    QCOMPARE(lineHeights(&reopened), shown);
}

// A picture given only by an address is never fetched: the paste says it was left out.
void TestEditorClipboard::leftOutPicturesShowMessage()
{
    QList<ShownMessage> shown;
    setMessageInterceptor([&](const ShownMessage &m) {
        shown << m;
        return QMessageBox::Ok;
    });
    Options options;
    TestHost host(&options);
    host.showRecord({});
    QMimeData data;
    data.setHtml(QStringLiteral("<p>A<img src=\"https://example.invalid/photo.jpg\">B</p>"));
    host.editor->view(RichTextEditor::Page::General)->pasteData(&data);
    setMessageInterceptor({});
    // The message has to come although the paste went through and the text around the picture was
    // inserted.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().messageBoxUp);
    QVERIFY(plainText(host.editor->document()).contains(QLatin1String("AB")));
}

// The fixture with a paragraph long enough to be cut into pieces, a link and bold words in it, a
// long word with breaks put into it, and a zero-width space of the user's after a break.
static void fillCopyFixture(QTextDocument *doc)
{
    TestDocument::fill(doc);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    const QTextCharFormat normal = standardTextStyle(NormalText);
    QTextCharFormat bold = normal;
    bold.setFontWeight(QFont::Bold);
    c.insertBlock(standardParagraphStyle(ParagraphStyle), normal);
    // Longer than PieceLength by itself, and the bold words add that length again, so cuts fall
    // into text of both formats. The test below relies on finding at least one.
    insertWithWordBreaks(c, TestDocument::words(PieceLength + 1000), normal);
    insertTaggedText(c, QStringLiteral("a web link"), QStringLiteral("https://example.org/x"), linkVariant(normal));
    insertWithWordBreaks(c, TestDocument::words(PieceLength), bold);
    c.insertBlock(standardParagraphStyle(ParagraphStyle), normal);
    // Ten letters over the limit, so the word needs a break. The user's own zero-width space must
    // survive a copy while the inserted break does not.
    insertWithWordBreaks(c, QString(MaxWordLength + 10, QLatin1Char('w')) + QChar(0x200B) + QStringLiteral("typed"), normal);
}

// The formats the editor's copy gives once made each at once, before they were made on request;
// `read` names the format read first (some are written on a copy the others then make again).
void TestEditorClipboard::copiedFormatsAsWrittenAtOnce_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("read");
    const QString html = QStringLiteral("text/html");
    const QString plain = QStringLiteral("text/plain");
    // Three formats times two selections give six rows; the picture and the paragraph mark add
    // three more.
    for (const QString &read : {html, plain, QString::fromLatin1(storedMimeType)}) {
        QTest::addRow("all, %s first", qPrintable(read)) << QStringLiteral("all") << read;
        QTest::addRow("across a cut into the long word, %s first", qPrintable(read)) << QStringLiteral("cut") << read;
    }
    QTest::newRow("picture, RTF first") << QStringLiteral("picture") << QStringLiteral("text/rtf");
    // No content: no stored form offered.
    QTest::newRow("paragraph mark, HTML first") << QStringLiteral("mark") << html;
    QTest::newRow("paragraph mark, plain text first") << QStringLiteral("mark") << plain;
}

void TestEditorClipboard::copiedFormatsAsWrittenAtOnce()
{
    QFETCH(QString, selection);
    QFETCH(QString, read);
    QTextDocument doc;
    fillCopyFixture(&doc);
    // Finds the first block that continues the paragraph before it. An invalid block comes back if
    // there is none, which the check below reports as a broken fixture.
    const auto cut = [&doc] {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (continuesParagraph(b))
                return b;
        return QTextBlock();
    }();
    QVERIFY(cut.isValid());
    QTextCursor c(&doc);
    if (selection == u"all") {
        c.select(QTextCursor::Document);
    } else if (selection == u"cut") {
        // Begins 40 characters before the cut and ends inside the long word of the last paragraph,
        // so both ends fall in the middle of something that was split up.
        c.setPosition(cut.position() - 40);
        c.setPosition(doc.lastBlock().position() + MaxWordLength + 5, QTextCursor::KeepAnchor);
    } else if (selection == u"picture") {
        // toPlainText() replaces characters one for one, so an index in it is also a cursor
        // position.
        const int at = int(doc.toPlainText().indexOf(QChar::ObjectReplacementCharacter));
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
    } else {
        // The block before the first cut is the start of the long paragraph. The single character
        // before it is the mark that ends the paragraph above.
        c.setPosition(cut.previous().position() - 1);
        c.setPosition(cut.previous().position(), QTextCursor::KeepAnchor);
    }

    // The data as it was written at Copy.
    QMimeData expected;
    {
        QTextDocument part;
        copySelection(c, &part, false);
        // The order of these calls counts, as the list of formats is compared in order further
        // down.
        expected.setText(plainText(&part));
        const QByteArray rtf = RtfWriter::toRtf(part);
        expected.setData(QStringLiteral("text/rtf"), rtf);
        expected.setData(QStringLiteral("application/rtf"), rtf);
        if (const QByteArray stored = saveDocument(&part); !stored.isEmpty())
            expected.setData(QString::fromLatin1(storedMimeType), stored);
        expected.setHtml(documentHtml(&part));
    }
    // Checks the expectation itself: a lone paragraph mark is the one selection here without a
    // stored form.
    QCOMPARE(expected.hasFormat(QString::fromLatin1(storedMimeType)), selection != u"mark");

    const std::unique_ptr<QMimeData> copied(editorCopyData(c));
    QVERIFY(copied);
    // Edited after Copy: the copy keeps what was selected, pictures too.
    c.removeSelectedText();
    c.insertText(QStringLiteral("changed"));
    // Empties the picture store of the source, so a format made from now on cannot fetch its
    // pictures there.
    PictureStore::of(&doc)->clear();

    // documentHtml() writes a clone, which gives an empty paragraph its font: the copy's own HTML
    // never had it.
    const bool sameHtml = selection != u"mark";
    // Where this compares, it has to come before other reads of `copied`, as the row is about this
    // format being the first one made.
    if (read != u"text/html" || sameHtml)
        QCOMPARE(copied->data(read), expected.data(read));
    QStringList formats = expected.formats();
    // The name under which QMimeData lists image data. The expected data has no image set, so the
    // name is added by hand and the loop over expected.formats() leaves it out.
    if (selection == u"picture")
        formats.append(QStringLiteral("application/x-qt-image"));
    QCOMPARE(copied->formats(), formats);
    for (const QString &format : std::as_const(formats))
        QCOMPARE(copied->hasFormat(format), true);
    // Reads the formats again after the first one was made: making one must not alter another, and
    // a second read must give the same bytes.
    for (const QString &format : expected.formats())
        QVERIFY2(copied->data(format) == expected.data(format) || (format == u"text/html" && !sameHtml),
                 qPrintable(format));
    QCOMPARE(copied->text(), expected.text());
    if (sameHtml)
        QCOMPARE(copied->html(), expected.html());
    QCOMPARE(copied->hasFormat(QStringLiteral("text/uri-list")), false);
}

// The class with Q_OBJECT stands in this source file, so its generated code is included here,
// after the definition.
QTEST_MAIN(TestEditorClipboard)
#include "tst_editorclipboard.moc"
