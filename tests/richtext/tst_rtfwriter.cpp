/*
 * Builds rich-text documents in memory, turns them into RTF with RtfWriter and checks the bytes,
 * partly by text search and partly with a small RTF scanner written here. Most tests follow one
 * path: a document is filled, exported, passed to verifyWellFormed for group balance, known
 * control words and plain ASCII, and then searched for what that test is about. The clipboard and
 * HTML exports are checked beside the RTF, since links and pictures go through them too. Tests
 * share no document, so each can run alone. Many expected numbers are pixels turned into twips at
 * 15 twips a pixel.
 */
#include "../support/skipunlessci.h"
#include "pngfixture.h"
#include "richtext/clipboard.h"
#include "richtext/hyperlinks.h"
#include "richtext/paragraphformatting.h"
#include "richtext/picturedecoding.h"
#include "richtext/picturestore.h"
#include "richtext/richdocument.h"
#include "richtext/rtfwriter.h"
#include "richtext/storeddocument.h"
#include "testdocument.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <functional>
#include <memory>

using namespace RichText;

class TestRtfWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyConstruct();
    void readerShowsEveryText();
    void sameContentSameBytes();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added. The names must therefore stay in step.
    void badInput_data();
    void badInput();
    void linkAddresses_data();
    void linkAddresses();
    void selectionAndClipboard();
    void refusedDevice();
    void keptPictureFormats();
    void transparentColorsWriteNoColor();
};

namespace {

// What a reader sees of RTF: whether the groups balance, and every control word used.
struct Scan
{
    bool balanced = true;
    // Held without their numbers, so \fs16 and \fs23 both count as "fs".
    QSet<QByteArray> words;
    QList<QByteArray> pictures;   // the hex of each \pict, decoded
};

// Walks the bytes once, keeping the group depth. Every backslash sequence is consumed whole, so
// that escaped braces do not count as groups and the letters of control words are not taken for
// picture data.
Scan scan(const QByteArray &rtf)
{
    Scan s;
    int depth = 0;
    // The depth of the group in which \pict was met, or -1 while no picture is open.
    int pictDepth = -1;
    QByteArray hex;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // The picture ends with the group that \pict stands in, so its depth is compared
            // before the depth goes down.
            if (depth == pictDepth) {
                s.pictures.append(QByteArray::fromHex(hex));
                pictDepth = -1;
                hex.clear();
            }
            // Recorded at once, because a later opening brace could hide it: "}{" ends at depth 0
            // and is still unbalanced.
            if (--depth < 0)
                s.balanced = false;
        } else if (c == '\\' && i + 1 < rtf.size()) {
            const char n = rtf.at(i + 1);
            if (std::isalpha(uchar(n))) {
                qsizetype j = i + 1;
                while (j < rtf.size() && std::isalpha(uchar(rtf.at(j))))
                    ++j;
                const QByteArray word = rtf.mid(i + 1, j - i - 1);
                s.words.insert(word);
                if (word == "pict")
                    pictDepth = depth;
                // A control word may carry a signed number, as in \trleft-30. It is skipped here,
                // so its digits cannot end up in a picture's hex.
                if (j < rtf.size() && rtf.at(j) == '-')
                    ++j;
                while (j < rtf.size() && std::isdigit(uchar(rtf.at(j))))
                    ++j;
                // The loop's own increment then lands on the first character after the word. One
                // space following it belongs to the word as its delimiter and is skipped as well.
                i = j - 1;
                if (j < rtf.size() && rtf.at(j) == ' ')
                    i = j;
            } else if (n == '\'') {
                // Skips the quote and two hex digits; with the loop's increment that makes all
                // four characters of an escape such as \'3b.
                i += 3;
            } else {
                // Control symbols such as \{, \} and \* are two characters long. Skipping the
                // second keeps escaped braces out of the depth count.
                ++i;
            }
        } else if (pictDepth == depth && std::isxdigit(uchar(c))) {
            hex += c;
        }
    }
    s.balanced = s.balanced && depth == 0;
    return s;
}

// The control words that verifyWellFormed accepts. A writer that starts to use a new word fails
// there until the word is added. The word jpegblip is not listed, so a document with a JPEG
// written as it is cannot go through that check.
const QSet<QByteArray> &writerWords()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const QSet<QByteArray> words = [] {
        QSet<QByteArray> set;
        const char *const list[] = {
            "rtf", "ansi", "ansicpg", "deff", "uc", "fonttbl", "f", "fnil", "fcharset", "colortbl", "red", "green",
            "blue", "listtable", "list", "listtemplateid", "listsimple", "listlevel", "levelnfc", "levelnfcn",
            "leveljc", "leveljcn", "levelfollow", "levelstartat", "levelindent", "leveltext", "levelnumbers", "listid",
            "listoverridetable", "listoverride", "listoverridecount", "ls", "ilvl", "listtext", "pard", "intbl", "itap",
            "ql", "qc", "qr", "qj", "li", "ri", "fi", "sb", "sa", "sl", "slmult", "tx", "tqc", "tqr", "tqdec", "tb",
            "plain", "fs", "b", "i", "ul", "ulnone", "strike", "cf", "chcbpat", "highlight", "super", "sub", "tab",
            "line", "u", "par", "cell", "nestcell", "row", "nestrow", "nesttableprops", "nonesttables", "trowd",
            "trgaph", "trleft", "trqc", "trqr", "trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "brdrs", "brdrw", "brdrcf",
            "brdrb", "clvmgf", "clvmrg", "clmgf", "clmrg", "clvertalt", "clvertalc", "clvertalb", "clbrdrt",
            "clbrdrl", "clbrdrb", "clbrdrr", "clcbpat", "cellx", "field", "fldinst", "fldrslt", "pict", "pngblip",
            "picw", "pich", "picwgoal", "pichgoal"};
        for (const char *w : list)
            set.insert(QByteArray(w));
        return set;
    }();
    return words;
}

// The checks common to any export. A failing QVERIFY leaves only this function: the test is marked
// as failed, but its caller goes on with the next line.
void verifyWellFormed(const QByteArray &rtf)
{
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"));
    const Scan s = scan(rtf);
    QVERIFY(s.balanced);
    const QSet<QByteArray> unknown = s.words - writerWords();
    // The unknown words are joined into the failure message, so that it names them.
    QVERIFY2(unknown.isEmpty(), QList<QByteArray>(unknown.begin(), unknown.end()).join(' ').constData());
    // Everything else must have been escaped. Newline is the one byte below 0x20 let through; a
    // raw tab or carriage return fails.
    for (const char c : rtf)
        QVERIFY(uchar(c) < 0x80 && (uchar(c) >= 0x20 || c == '\n'));
}

// The rich-text tests' every-construct document, plus what only an export shows: links of each
// kind, text beyond Latin-1, a word-bar stop and cells merged down.
void fillDocument(QTextDocument *doc)
{
    TestDocument::fill(doc);
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertBlock(standardParagraphStyle(ParagraphStyle), standardTextStyle(NormalText));
    // One format serves the three links below; only their tags differ. The first is a web address,
    // the second starts with the internal prefix, and the third has that prefix in lower case,
    // which makes it an ordinary address.
    const QTextCharFormat link = linkVariant(standardTextStyle(NormalText));
    insertTaggedText(c, QStringLiteral("web"), QStringLiteral("https://example.org/a?b=1"), link);
    c.insertText(QStringLiteral(" and "), standardTextStyle(NormalText));
    insertTaggedText(c, QStringLiteral("inside"), QStringLiteral("AmbrDB-4-7"), link);
    c.insertText(QStringLiteral(" and "), standardTextStyle(NormalText));
    insertTaggedText(c, QStringLiteral("lower"), QStringLiteral("ambrdb-1-2"), link);
    c.insertBlock(standardParagraphStyle(ParagraphStyle), standardTextStyle(NormalText));
    c.insertText(QStringLiteral("Grüße € \U0001F600"));
    QTextBlockFormat bars = standardParagraphStyle(ParagraphStyle);
    // Positions are in pixels, so 30 and 90 come out as 450 and 1350 twips.
    setRulerTabs(bars, {RulerTab{30, TabAlign::WordBar}, RulerTab{90, TabAlign::Center}});
    c.insertBlock(bars, standardTextStyle(NormalText));
    c.insertText(QStringLiteral("x\ty\tz"));
    c.insertBlock(standardParagraphStyle(ParagraphStyle), standardTextStyle(NormalText));
    QTextTable *table = insertStandardTable(c, 3, 2);
    // Row 0, column 1, three rows high and one column wide: the second column becomes a single
    // cell, which needs the vertical merge words.
    table->mergeCells(0, 1, 3, 1);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("down"));
    // Leaves the table, so that the closing text is a paragraph after it and not part of a cell.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("The end"));
}

// Nests each table in the second cell of the one before and labels its first cell with its level.
// The caller's cursor is moved along and ends in the innermost cell, after "deepest". Returns the
// outermost table, or null for a depth of 0, when only the text is inserted.
QTextTable *nestTables(QTextCursor &c, int depth)
{
    QTextTable *outer = nullptr;
    for (int d = 0; d < depth; ++d) {
        QTextTable *t = insertStandardTable(c, 1, 2);
        if (!outer)
            outer = t;
        t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("level %1").arg(d + 1));
        // The next round inserts its table at this cursor, which is what makes the tables nest
        // instead of following each other.
        c = t->cellAt(0, 1).firstCursorPosition();
    }
    c.insertText(QStringLiteral("deepest"));
    return outer;
}

} // namespace

void TestRtfWriter::everyConstruct()
{
    QTextDocument doc;
    fillDocument(&doc);
    const QByteArray rtf = RtfWriter::toRtf(doc);
    verifyWellFormed(rtf);
    const Scan s = scan(rtf);

    // Header tables in order of first use: the normal text's font first, the heading's colour first.
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}{\\f1\\fnil\\fcharset0 Arial;}}"));
    // The semicolon right after \colortbl is the empty entry 0, the reader's default colour, so
    // the first real colour has number 1.
    QVERIFY(rtf.contains("{\\colortbl;\\red3\\green126\\blue226;"));

    // Character formats.
    for (const char *part : {"\\b", "\\i", "\\ul", "\\strike", "\\fs16", "\\fs23", "\\chcbpat"})
        QVERIFY2(rtf.contains(part), part);
    QVERIFY(rtf.contains("\\qc") && rtf.contains("\\qj"));

    // Tabs: left, right, decimal, word bar (30 px = 450 twips), centre.
    QVERIFY(rtf.contains("\\tx600\\tqr\\tx1800\\tqdec\\tx3000"));
    QVERIFY(rtf.contains("\\tb450\\tqc\\tx1350"));
    QVERIFY(rtf.contains("x\\tab y\\tab z"));

    // Lists: two lists, each paragraph with its list and a fallback marker.
    QVERIFY(rtf.contains("{\\*\\listtable"));
    // In \leveltext, \'02 is the length of the marker: the placeholder \'00 for the number, and
    // the bracket. \levelnumbers then gives the placeholder's position, \'01 for the first
    // character.
    QVERIFY(rtf.contains("{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}"));
    QVERIFY(rtf.contains("\\ls1\\ilvl0"));
    QVERIFY(rtf.contains("\\ls2\\ilvl0"));
    // The markers written out as text are for readers that ignore the list tables: a bullet,
    // U+2022 or 8226, and the second number of the numbered list.
    QVERIFY(rtf.contains("\\u8226?\\tab}"));
    QVERIFY(rtf.contains("2)\\tab}"));

    // Links: the web address in a field, the lower-case tag kept, the internal one nowhere.
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a?b=1\"}{\\fldrslt"));
    QVERIFY(rtf.contains("HYPERLINK \"ambrdb-1-2\""));
    // The internal link loses its address but not its text, so "inside" must still be there, and
    // only two fields remain of the three links.
    QVERIFY(!rtf.contains("AmbrDB-"));
    QVERIFY(rtf.contains("inside"));
    QCOMPARE(rtf.count("HYPERLINK"), 2);

    // Text beyond ASCII: one \u per UTF-16 unit, signed above 32767.
    QVERIFY(rtf.contains("Gr\\u252?\\u223?e \\u8364? \\u-10179?\\u-8704?"));

    // The picture's PNG bytes, as stored.
    QCOMPARE(s.pictures.size(), 1);
    // Finds the first image fragment, to learn the name under which its bytes are stored. A
    // document without one gives an empty format.
    const QTextImageFormat image = [&doc] {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    return it.fragment().charFormat().toImageFormat();
        return QTextImageFormat();
    }();
    QCOMPARE(s.pictures.first(), picturePng(&doc, image.name()));
    // 24 pixels at 15 twips each make the goal size of 360.
    QVERIFY(rtf.contains("\\pict\\pngblip\\picw24\\pich24\\picwgoal360\\pichgoal360"));

    // The 5-pixel red line: an empty paragraph with a bottom border.
    QVERIFY(QRegularExpression(QStringLiteral("\\\\pard[^\\n]*\\\\brdrb\\\\brdrs\\\\brdrw75\\\\brdrcf\\d+\\\\par\\n"))
                .match(QString::fromLatin1(rtf))
                .hasMatch());

    // Tables: the stored look, merges both ways, cell colour and alignment, a nested table.
    QVERIFY(rtf.contains("\\trowd\\trgaph30\\trleft-30"));
    QVERIFY(rtf.contains("\\clmgf") && rtf.contains("\\clmrg"));
    QVERIFY(rtf.contains("\\clvmgf") && rtf.contains("\\clvmrg"));
    QVERIFY(rtf.contains("\\clvertalc"));
    QVERIFY(rtf.contains("\\clcbpat"));
    QVERIFY(rtf.contains("\\clbrdrt\\brdrs\\brdrw15\\brdrcf"));
    QVERIFY(rtf.contains("\\cellx2880\\clbrdrt") || rtf.contains("\\cellx2880"));
    QVERIFY(rtf.contains("\\cellx8640"));
    QVERIFY(rtf.contains("\\intbl\\itap2"));
    QVERIFY(rtf.contains("\\nestcell"));
    QVERIFY(rtf.contains("{\\*\\nesttableprops\\trowd"));
    // The nested row is followed by a \par in a \nonesttables group, which readers that know
    // nested tables skip and older ones use as a line break.
    QVERIFY(rtf.contains("\\nestrow}{\\nonesttables\\par}"));
    // The row holding the nested table repeats its own definition before it ends.
    QVERIFY(QRegularExpression(QStringLiteral("\\\\nonesttables\\\\par\\}\\n\\\\pard\\\\intbl[^\\n]*\\\\cell\\n"
                                              "\\\\trowd[^\\n]*\\\\row\\n"))
                .match(QString::fromLatin1(rtf))
                .hasMatch());
    QVERIFY(rtf.contains("\\row"));
}

void TestRtfWriter::readerShowsEveryText()
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        SKIP_UNLESS_CI("unrtf is not installed");
    QTextDocument doc;
    fillDocument(&doc);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(RtfWriter::write(doc, file));
    // Closing flushes the buffered bytes; the reader is a separate process and would otherwise see
    // an incomplete file.
    file.close();
    QProcess process;
    process.start(unrtf, {QStringLiteral("--text"), file.fileName()});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    // Every word of the document, in order. The reader's text output has ASCII alone and shows
    // every other UTF-16 unit as "?".
    QString text = plainText(&doc);
    for (QChar &ch : text) {
        if (ch.unicode() >= 0x80)
            ch = QLatin1Char('?');
    }
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Guards against an empty pass: with no words, the loop below would succeed without checking
    // anything.
    QVERIFY(words.size() > 40);
    // The search resumes behind the last match, so order and repeats count: the second "and" of
    // "web and inside and lower" must be found after "inside".
    qsizetype at = 0;
    for (const QString &word : words) {
        const qsizetype found = shown.indexOf(word, at);
        QVERIFY2(found >= 0, qPrintable(word + QStringLiteral(" after: ") + shown.mid(at, 200)));
        at = found + word.size();
    }
}

void TestRtfWriter::sameContentSameBytes()
{
    QTextDocument a;
    fillDocument(&a);
    QTextDocument b;
    fillDocument(&b);
    // Three sources of difference are ruled out in turn: state left by an earlier export, a
    // separately built document, and one that went through saving and loading.
    const QByteArray rtf = RtfWriter::toRtf(a);
    QCOMPARE(RtfWriter::toRtf(a), rtf);
    QCOMPARE(RtfWriter::toRtf(b), rtf);
    // The stored document loaded again writes the same RTF.
    QTextDocument loaded;
    QCOMPARE(loadDocument(saveDocument(&a), &loaded), LoadResult::Document);
    QCOMPARE(RtfWriter::toRtf(loaded), rtf);
}

void TestRtfWriter::badInput_data()
{
    // Each row fills an empty document through build. The export must contain expected and must
    // not contain absent; an empty absent means there is nothing to rule out.
    QTest::addColumn<std::function<void(QTextDocument *)>>("build");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("absent");

    QTest::newRow("escapes and control characters")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               // The two control characters vanish, so "d" and "e" meet in the output. The \par
               // typed as text gets its backslash doubled and stays text.
               c.insertText(QStringLiteral("a\\b{c}d") + QChar(1) + QChar(0x1B) + QStringLiteral("e\\par f"));
           })
        << QByteArray("a\\\\b\\{c\\}de\\\\par f") << QByteArray("\x01");
    QTest::newRow("font names with separators and braces")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               QTextCharFormat f = standardTextStyle(NormalText);
               // A semicolon ends an entry of the font table and a brace ends its group, so both
               // have to be escaped inside the name. The semicolon has no short escape and is
               // written as \'3b.
               f.setFontFamilies({QStringLiteral("Evil;}{\\rtf Font")});
               c.insertText(QStringLiteral("text"), f);
           })
        << QByteArray("Evil\\'3b\\}\\{\\\\rtf Font;}") << QByteArray("Evil;");
    QTest::newRow("tag with quotes and backslashes")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               // Two layers of escaping apply. The field's own syntax turns a quote into \" and a
               // backslash into \\; RTF then doubles each of those backslashes, giving \\" and
               // \\\\. The brace is escaped only by RTF.
               insertTaggedText(c, QStringLiteral("x"), QStringLiteral("http://a/\"b\\c}"),
                                linkVariant(standardTextStyle(NormalText)));
           })
        << QByteArray("HYPERLINK \"http://a/\\\\\"b\\\\\\\\c\\}\"") << QByteArray("b\\c");
    QTest::newRow("picture bytes that are no PNG")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               c.insertText(QStringLiteral("before"));
               QTextImageFormat image;
               image.setName(QStringLiteral("broken"));
               // Put into the store directly, under a name the image format refers to. The export
               // leaves the picture out and goes on with the text after it.
               PictureStore::of(doc)->insert(image.name(), QByteArray("GIF89a not a png at all, not at all"));
               c.insertImage(image);
               c.insertText(QStringLiteral("after"));
           })
        << QByteArray("after\\par") << QByteArray("\\pict");
    QTest::newRow("picture beyond the pixel limit")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QByteArray png = PictureStore::encodePng(TestDocument::picture(8));
               // 100000 x 100000 pixels by its header: written as it is, never decoded.
               const char huge[] = {0, 1, char(0x86), char(0xA0)};
               // The width is at byte 16 of a PNG, after the 8-byte signature and the header
               // chunk's length and type, and the height at byte 20. The length of 4 is passed
               // because the bytes start with a zero, which would end a C string.
               png.replace(16, 4, huge, 4);
               png.replace(20, 4, huge, 4);
               QTextCursor c(doc);
               QVERIFY(insertPicturePng(c, png));
           })
        << QByteArray("\\picw100000\\pich100000") << QByteArray();
    QTest::newRow("one picture twice side by side")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               QTextImageFormat image;
               image.setName(addPicturePng(doc, PictureStore::encodePng(TestDocument::picture(8))));
               // Both images have the same format, so Qt joins them into one fragment of two
               // object characters. A picture is due for each character, not for each fragment.
               c.insertImage(image);
               c.insertImage(image);
           })
        << QByteArray("\n}{\\pict\\pngblip") << QByteArray();
    QTest::newRow("tables nested beyond the limit")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               // Goes two levels past the stored format's limit; the export must reach \itap16 and
               // no deeper.
               nestTables(c, StoredLimits().maxDepth + 2);
           })
        << QByteArray("\\itap16") << QByteArray("\\itap17");
    QTest::newRow("10,000 rows")
        << std::function<void(QTextDocument *)>([](QTextDocument *doc) {
               QTextCursor c(doc);
               QTextTable *t = insertStandardTable(c, 100, 2);
               // The table starts with 100 rows, and 9,900 more are added at its end, so the last
               // row has index 9999.
               t->insertRows(100, 9900);
               t->cellAt(9999, 1).firstCursorPosition().insertText(QStringLiteral("last cell"));
           })
        << QByteArray("last cell\\cell") << QByteArray();
}

void TestRtfWriter::badInput()
{
    QFETCH(std::function<void(QTextDocument *)>, build);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, absent);
    // Without a layout: Qt lays out nested tables in time exponential in their depth.
    QTextDocument doc;
    build(&doc);
    const QByteArray rtf = RtfWriter::toRtf(doc);
    verifyWellFormed(rtf);
    // On failure the message shows the last 400 bytes, as the whole output can be very long.
    QVERIFY2(rtf.contains(expected), rtf.right(400).constData());
    // Every byte array contains the empty one, so a row without an absent text has to skip this
    // check.
    if (!absent.isEmpty())
        QVERIFY(!rtf.contains(absent));
}

void TestRtfWriter::linkAddresses_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("address");
    // An empty address stands for an internal link. Only the exact prefix at the very start makes
    // a tag internal: lower case or a leading space leaves it an ordinary address, passed on
    // unchanged.
    QTest::newRow("web") << QStringLiteral("http://example.org") << QStringLiteral("http://example.org");
    QTest::newRow("internal") << QStringLiteral("AmbrDB-4-7") << QString();
    QTest::newRow("internal, any rest") << QStringLiteral("AmbrDB-") << QString();
    QTest::newRow("lower case kept") << QStringLiteral("ambrdb-4-7") << QStringLiteral("ambrdb-4-7");
    QTest::newRow("not at the start") << QStringLiteral(" AmbrDB-4-7") << QStringLiteral(" AmbrDB-4-7");
}

void TestRtfWriter::linkAddresses()
{
    QFETCH(QString, tag);
    QFETCH(QString, address);
    QCOMPARE(exportLinkAddress(tag), address);

    // Copies: HTML links only to the address; an internal link is text in its link look.
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor c(&doc);
    insertTaggedText(c, QStringLiteral("linked"), tag, linkVariant(standardTextStyle(NormalText)));
    c.select(QTextCursor::Document);
    // The caller owns the returned data, so it is held in a unique_ptr.
    std::unique_ptr<QMimeData> data(selectionMimeData(c));
    QVERIFY(data);
    const QString html = data->html();
    const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
    if (address.isEmpty()) {
        QVERIFY(!html.contains(QStringLiteral("href")));
        // The tag must not show up in any other form either, such as plain text or another
        // attribute.
        QVERIFY(!html.contains(tag));
        QVERIFY(!rtf.contains("HYPERLINK"));
        // The text keeps the link look, underlined and in the first colour of the table. The space
        // after \cf1 is the delimiter and not part of the text.
        QVERIFY(rtf.contains("\\ul\\cf1 linked"));
    } else {
        QVERIFY(html.contains(QStringLiteral("href=\"%1\"").arg(address.toHtmlEscaped())));
        QVERIFY(rtf.contains(QStringLiteral("HYPERLINK \"%1\"").arg(address).toLatin1()));
    }
}

void TestRtfWriter::selectionAndClipboard()
{
    QTextDocument doc;
    fillDocument(&doc);
    // From inside the first paragraph into the centred one.
    QTextCursor c(&doc);
    // Six characters in, the selection starts behind "Plain"; six into the second block, it takes
    // in "Centre" but not "paragraph". The checks below rely on these positions, so a change to
    // the test document's opening text affects them.
    c.setPosition(6);
    c.setPosition(doc.begin().next().position() + 6, QTextCursor::KeepAnchor);
    const QByteArray rtf = RtfWriter::toRtf(c);
    verifyWellFormed(rtf);
    QVERIFY(rtf.contains("Heading") && rtf.contains("highlighted\\par") && rtf.contains("Centre"));
    QVERIFY(!rtf.contains("Plain") && !rtf.contains("paragraph"));

    std::unique_ptr<QMimeData> data(selectionMimeData(c));
    QVERIFY(data);
    // Both type names carry the very bytes of toRtf, since programs differ in which one they ask
    // for.
    QCOMPARE(data->data(QStringLiteral("text/rtf")), rtf);
    QCOMPARE(data->data(QStringLiteral("application/rtf")), rtf);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(RtfWriter::write(c, buffer));
    QCOMPARE(buffer.data(), rtf);
}

void TestRtfWriter::refusedDevice()
{
    QTextDocument doc;
    fillDocument(&doc);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // Has to come before the write, which makes QBuffer print this warning. Qt Test also fails the
    // test if the announced message never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*ReadOnly.*")));
    QVERIFY(!RtfWriter::write(doc, readOnly));
}

namespace {

// Encodes a flat 30 x 20 picture in the named format. The sides differ, so that a quarter turn can
// be seen from the size alone.
QByteArray encodedPicture(const char *format)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG whose orientation tag turns it a quarter to the right, as cameras write it.
QByteArray turnedJpeg()
{
    // The length is given because the data holds zero bytes; without it the array would end at the
    // first one.
    const QByteArray exif("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    QByteArray segment("\xff\xe1", 2);
    // A segment's length, high byte first, counts its own two bytes but not the marker: 32 + 2 =
    // 34.
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    QByteArray bytes = encodedPicture("jpeg");
    // Offset 2 is right behind the two-byte start marker, which has to remain first in the file.
    bytes.insert(2, segment);
    return bytes;
}

} // namespace

void TestRtfWriter::keptPictureFormats()
{
    // A JPEG goes out as it is kept; GIF and BMP, which RTF readers do not take, as PNG; so does
    // a JPEG turned by its orientation tag, which they would show unturned.
    const QByteArray jpeg = encodedPicture("jpeg");
    const QByteArray turned = turnedJpeg();
    // Makes sure that the tag is understood before the rest relies on it: 30 x 20 becomes 20 x 30.
    QCOMPARE(pictureSize(turned), QSize(20, 30));
    const QByteArray gif = PngFixture::flatGif(30, 20, qRgb(20, 120, 200));
    const QByteArray bmp = encodedPicture("bmp");
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor cursor(&doc);
    // The order matters: the indexes 0 to 3 below, in the RTF and in the stored names, follow it.
    for (const QByteArray &bytes : {jpeg, gif, bmp, turned})
        QVERIFY(insertPictureBytes(cursor, bytes));

    const QByteArray rtf = RtfWriter::toRtf(doc);
    const Scan s = scan(rtf);
    // Only the balance is checked here, as verifyWellFormed would reject the word jpegblip.
    QVERIFY(s.balanced);
    QCOMPARE(s.pictures.size(), 4);
    QCOMPARE(s.pictures.at(0), jpeg);
    QVERIFY(rtf.contains("\\pict\\jpegblip\\picw30\\pich20\\picwgoal450\\pichgoal300"));
    for (int i = 1; i < 4; ++i) {
        QVERIFY2(PictureStore::isPng(s.pictures.at(i)), s.pictures.at(i).left(12).toHex().constData());
        QImage back;
        QVERIFY(back.loadFromData(s.pictures.at(i)));
        // The turned JPEG, index 3, must come out with its pixels really turned, because the PNG
        // has to show upright by itself.
        QCOMPARE(back.size(), i == 3 ? QSize(20, 30) : QSize(30, 20));
    }
    QCOMPARE(rtf.count("jpegblip"), 1);
    QCOMPARE(rtf.count("pngblip"), 3);

    // HTML keeps what browsers read, with the right type; BMP goes as PNG.
    const QString html = documentHtml(&doc);
    QVERIFY(html.contains(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64())));
    // Unlike in RTF, the turned JPEG goes out with its original bytes, tag included, since
    // browsers apply the orientation themselves.
    QVERIFY(html.contains(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(turned.toBase64())));
    QVERIFY(html.contains(QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(gif.toBase64())));
    QCOMPARE(html.count(QStringLiteral("data:image/png;base64,")), 1);

    // A file export names each picture by its format.
    HtmlOptions options;
    QStringList sunk;
    QByteArray first;
    // Notes the format of each call and the bytes of the first. Numbering starts at 1.
    options.pictureSink = [&](const QByteArray &bytes, const QByteArray &format, int number) {
        sunk << QString::fromLatin1(format);
        if (number == 1)
            first = bytes;
        return QStringLiteral("p%1").arg(number);
    };
    QVERIFY(!documentHtml(&doc, options).isEmpty());
    // The BMP is handed over as PNG; the other three keep their format.
    QCOMPARE(sunk, (QStringList{"jpeg", "gif", "png", "jpeg"}));
    QCOMPARE(first, jpeg);

    // Copied: our own form carries the kept bytes.
    QTextCursor all(&doc);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    std::unique_ptr<QMimeData> data(selectionMimeData(all));
    QTextDocument pasted;
    QCOMPARE(loadDocument(data->data(QString::fromLatin1(storedMimeType)), &pasted), LoadResult::Document);
    // Picture names are numbered from 0 in the order of insertion, so 0 is the plain JPEG and 3
    // the turned one.
    QCOMPARE(pictureBytes(&pasted, QStringLiteral("ambrell-picture:0")), jpeg);
    QCOMPARE(pictureBytes(&pasted, QStringLiteral("ambrell-picture:3")), turned);
}

void TestRtfWriter::transparentColorsWriteNoColor()
{
    // What a paste from a web page carries: a text and a background with alpha 0, a table and a
    // cell of no visible colour. None may come out as black; a half-transparent colour is written
    // as it shows on white.
    QTextDocument doc;
    prepareDocument(&doc);
    QTextCursor cursor(&doc);
    QTextCharFormat transparent;
    // Black with alpha 0: a writer that drops the alpha would produce black text on black.
    transparent.setForeground(QColor(0, 0, 0, 0));
    transparent.setBackground(QColor(0, 0, 0, 0));
    cursor.insertText(QStringLiteral("Pasted from a web page"), transparent);
    cursor.insertBlock();
    QTextCharFormat half;
    // On white, red stays 255, while green and blue become 255 x (1 - 128/255) = 127. The check
    // below also takes 128, to allow for rounding.
    half.setBackground(QColor(255, 0, 0, 128));
    cursor.insertText(QStringLiteral("half"), half);
    cursor.insertBlock();
    QTextTable *table = insertStandardTable(cursor, 1, 2);
    // The look is read, changed and set again, so that only its colour differs from the standard
    // table.
    TableLook look = tableLook(table);
    // Unusual values, here and for the cell, so that either colour can be recognised if it reaches
    // the colour table.
    look.color = QColor(10, 20, 30, 0);
    setTableLook(table, look);
    setCellColor(table, 0, 1, QColor(40, 50, 60, 0));
    const QByteArray rtf = RtfWriter::toRtf(doc);
    verifyWellFormed(rtf);
    // Cuts out the colour table, from its opening brace to the first closing one; its entries
    // contain no braces.
    const QByteArray colors = rtf.mid(rtf.indexOf("{\\colortbl"), rtf.indexOf('}', rtf.indexOf("{\\colortbl")) - rtf.indexOf("{\\colortbl"));
    QVERIFY2(!colors.contains("\\red10\\green20\\blue30;") && !colors.contains("\\red40\\green50\\blue60;"),
             colors.constData());
    QVERIFY2(colors.contains("\\red255\\green127\\blue127;") || colors.contains("\\red255\\green128\\blue128;"),
             colors.constData());
    const qsizetype pasted = rtf.indexOf("Pasted from a web page");
    // The formatting of the pasted text is what lies between the last \plain before it and the
    // text itself. Colour words elsewhere in the document are allowed, so only this stretch is
    // searched.
    const QByteArray pastedFormat = rtf.mid(rtf.lastIndexOf("\\plain", pasted), pasted - rtf.lastIndexOf("\\plain", pasted));
    for (const char *word : {"\\cf", "\\chcbpat", "\\highlight"})
        QVERIFY2(!pastedFormat.contains(word), pastedFormat.constData());
    // The table's one coloured cell is transparent, so no cell background may be written at all.
    QVERIFY2(!rtf.contains("\\clcbpat"), rtf.constData());
}

// Provides main and runs the slots. The class is declared in a .cpp file, so the moc output has to
// be included after it for Q_OBJECT to link.
QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
