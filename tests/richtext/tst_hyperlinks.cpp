/*
 * Checks how links enter a rich text document, change and leave it: by auto-linking the word
 * before the caret, by inserting, editing or removing a link, and by rewriting targets after an
 * import. The tests build their text in a prepared document, run the operation and read the result
 * back as tagged items and plain text. Link edits take two steps, since startLinkEdit also sets
 * the selection that insertLink or removeLink then works on. The store and import tests send the
 * document through its saved bytes as well.
 */
#include "data/importrules.h"
#include "richtext/hyperlinks.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"

#include <QFont>
#include <QTest>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTable>
#include <QTextDocument>

using namespace RichText;

namespace {

// Prepared document with helpers for typing and for reading links back. Each test makes its own,
// so no text or link carries over from one test or data row to the next.
struct Doc
{
    QTextDocument document;
    Doc() { prepareDocument(&document); }
    // Types text at the end, then runs the auto-link as Space or Enter would before the key.
    bool typeAndLink(const QString &text, const QString &key = QStringLiteral(" "))
    {
        QTextCursor c(&document);
        c.movePosition(QTextCursor::End);
        // As pasted: a long word gets its breaks.
        insertWithWordBreaks(c, text, standardTextStyle(NormalText));
        // The cursor stands right behind the inserted text here, and autoLinkWord works back from
        // it. The key goes in afterwards through the same cursor, so a link format leaking into
        // later typing would show on that key.
        const bool linked = autoLinkWord(c);
        c.insertText(key);
        return linked;
    }
    QList<TextItem> links() const
    {
        QList<TextItem> out;
        // A tagged item counts as a link when its jump flag is set. The order is the one
        // taggedItems gives, which the import test relies on when it compares whole lists.
        for (const TextItem &item : taggedItems(&document))
            if (item.jump)
                out.append(item);
        return out;
    }
};

} // namespace

class TestHyperlinks : public QObject
{
    Q_OBJECT
private slots:
    // An empty "text" makes a row a negative case: autoLinkWord must return false, no link may
    // exist, and the plain text must still be what was typed plus the key.
    void autoLink_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");   // the link's text, empty: no link
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("plain");  // the document's plain text after the key
        QTest::newRow("www") << "see www.x.org" << "www.x.org" << "www.x.org" << "see www.x.org ";
        QTest::newRow("e-mail") << "a@b.com" << "a@b.com" << "mailto:a@b.com" << "a@b.com ";
        QTest::newRow("parentheses") << "(http://x.org)" << "http://x.org" << "http://x.org" << "(http://x.org) ";
        QTest::newRow("mailto in capitals") << "MAILTO:a@b.c" << "MAILTO:a@b.c" << "MAILTO:a@b.c"
                                            << "MAILTO:a@b.c ";
        QTest::newRow("quoted") << QStringLiteral("\u201Cftp.x.org\u201D") << "ftp.x.org" << "ftp.x.org"
                                << QStringLiteral("\u201Cftp.x.org\u201D ");
        QTest::newRow("prefix alone") << "http://" << "http://" << "http://" << "http:// ";
        QTest::newRow("two pairs") << "((http://x))" << "" << "" << "((http://x)) ";
        QTest::newRow("glued by colon") << "foo:http://x" << "" << "" << "foo:http://x ";
        QTest::newRow("no dot after @") << "a.b@c" << "" << "" << "a.b@c ";
        QTest::newRow("plain word") << "hello" << "" << "" << "hello ";
        // 20 characters of prefix and 300 letters make one word of 320, long enough for
        // insertWithWordBreaks to break it up. The link must span those breaks, yet neither its
        // text, its tag nor the document's plain text may show them.
        const QString longAddress = QStringLiteral("https://example.org/") + QString(300, QLatin1Char('a'));
        QTest::newRow("address over a word's breaks") << QStringLiteral("see ") + longAddress << longAddress
                                                       << longAddress << QStringLiteral("see ") + longAddress + QLatin1Char(' ');
    }
    void autoLink()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(QString, plain);
        Doc d;
        // The return value has to agree with the document: true exactly for the rows that expect a
        // link.
        QCOMPARE(d.typeAndLink(typed), !text.isEmpty());
        QCOMPARE(plainText(&d.document), plain);
        const QList<TextItem> links = d.links();
        QCOMPARE(links.size(), text.isEmpty() ? 0 : 1);
        if (text.isEmpty())
            return;
        QCOMPARE(links.first().text, text);
        QCOMPARE(links.first().tag, tag);
        // The key typed after it is plain, not part of the link.
        const int after = d.document.characterCount() - 2;
        QTextCursor c(&d.document);
        c.setPosition(after + 1);
        QVERIFY(!c.charFormat().isAnchor());
        QVERIFY(itemTag(c.charFormat()).isEmpty());
    }

    void autoLinkNeeds()
    {
        // A selection, the caret at the start of a paragraph, or a word split over two formats.
        Doc d;
        QTextCursor c(&d.document);
        c.insertText(QStringLiteral("www.x.org"));
        // The selection runs backwards, with the anchor at 9 and the caret at 0. The next move has
        // no KeepAnchor, so it drops the selection and leaves a bare caret at the paragraph start
        // with no word before it.
        c.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        QVERIFY(!autoLinkWord(c));
        c.movePosition(QTextCursor::Start);
        QVERIFY(!autoLinkWord(c));

        Doc split;
        QTextCursor s(&split.document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        s.insertText(QStringLiteral("ww"), bold);
        s.insertText(QStringLiteral("w.x.org"), standardTextStyle(NormalText));
        QVERIFY(!autoLinkWord(s));
        QVERIFY(split.links().isEmpty());
    }

    void newLinkReplacesSelectionAndTypesAPlainBlank()
    {
        Doc d;
        QTextCursor c(&d.document);
        c.insertText(QStringLiteral("Click here"));
        c.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        const LinkEditStart start = startLinkEdit(c);
        QVERIFY(!start.onLink);
        QCOMPARE(start.text, QStringLiteral("Click here"));
        QCOMPARE(start.link, QStringLiteral("http://"));
        // insertLink adds a blank in plain format behind the link, so "Click here" becomes "Click
        // here ". Typing that goes on from there does not continue the link.
        insertLink(c, QStringLiteral("Click here"), QStringLiteral("http://x.org"));
        QCOMPARE(d.document.toPlainText(), QStringLiteral("Click here "));
        QCOMPARE(d.links().size(), 1);
        QCOMPARE(d.links().first().tag, QStringLiteral("http://x.org"));

        // Nothing selected: both fields start at "http://".
        QTextCursor empty(&d.document);
        empty.movePosition(QTextCursor::End);
        QCOMPARE(startLinkEdit(empty).text, QStringLiteral("http://"));

        // Editing the link selects all of it; the blank after the edited link is plain too.
        QTextCursor on(&d.document);
        // Position 3 lies inside "Click here" with nothing selected. startLinkEdit widens this
        // same cursor to the whole link, and without that insertLink would put "Go" in the middle
        // of the old text.
        on.setPosition(3);
        const LinkEditStart edit = startLinkEdit(on);
        QVERIFY(edit.onLink);
        QCOMPARE(edit.text, QStringLiteral("Click here"));
        QCOMPARE(edit.link, QStringLiteral("http://x.org"));
        QCOMPARE(on.selectedText(), QStringLiteral("Click here"));
        insertLink(on, QStringLiteral("Go"), QStringLiteral("AmbrDB-5-12"));
        // Two blanks: one that came with "Go" and the one left from the first insertLink, which
        // was outside the selected link.
        QCOMPARE(d.document.toPlainText(), QStringLiteral("Go  "));
        QCOMPARE(d.links().size(), 1);
        QCOMPARE(d.links().first().text, QStringLiteral("Go"));
        QTextCursor blank(&d.document);
        // Position 3 reads the format of the character at 2, the blank just inserted behind "Go".
        blank.setPosition(3);
        QVERIFY(!blank.charFormat().isAnchor());
        QVERIFY(!blank.charFormat().fontUnderline());
    }

    void removeLinkKeepsTheText()
    {
        Doc d;
        QTextCursor c(&d.document);
        insertLink(c, QStringLiteral("Budget"), QStringLiteral("AmbrDB-5-3"));
        QTextCursor on(&d.document);
        on.setPosition(2);
        // Called for its side effect on the cursor: it selects the link around position 2, and
        // removeLink needs a selection that holds a link.
        startLinkEdit(on);
        QVERIFY(removeLink(on));
        QVERIFY(d.links().isEmpty());
        QTextCursor check(&d.document);
        // Inside the former link, so the checks see the format left on its own letters. Anchor,
        // underline, colour and tag must all be gone, while the text and the blank behind it stay.
        check.setPosition(3);
        const QTextCharFormat f = check.charFormat();
        QVERIFY(!f.isAnchor());
        QVERIFY(!f.fontUnderline());
        QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush));
        QVERIFY(itemTag(f).isEmpty());
        QCOMPARE(d.document.toPlainText(), QStringLiteral("Budget "));
        // Nothing selected, or no link in the selection: nothing changes.
        QTextCursor none(&d.document);
        QVERIFY(!removeLink(none));
        // The whole text is selected now, but its link was removed above, so removeLink has
        // nothing to do and returns false.
        none.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QVERIFY(!removeLink(none));
    }

    void linksSurviveStoreAndLoad()
    {
        Doc d;
        QVERIFY(d.typeAndLink(QStringLiteral("www.x.org")));
        QTextDocument loaded;
        prepareDocument(&loaded);
        // The target document is prepared before loading, and the result must be Document, meaning
        // the bytes were recognised as a stored document and not taken in another way.
        QCOMPARE(loadDocument(saveDocument(&d.document), &loaded), LoadResult::Document);
        const QList<TextItem> items = taggedItems(&loaded);
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first().jump);
        QCOMPARE(items.first().tag, QStringLiteral("www.x.org"));
    }

    void importedLinksRemappedOrMadePlain()
    {
        // An imported description keeps the source file's IDs: a link names the record the
        // import brought along under its new ID, or becomes plain text, never an unrelated
        // local record.
        Doc d;
        QTextCursor c(&d.document);
        insertLink(c, QStringLiteral("Bank"), QStringLiteral("AmbrDB-4-17"));
        insertLink(c, QStringLiteral("Gone"), QStringLiteral("AmbrDB-1-99"));
        insertLink(c, QStringLiteral("Web"), QStringLiteral("https://example.org/"));
        const QByteArray stored = saveDocument(&d.document);

        LinkIdMap ids;
        // The map is keyed by kind and old ID. Password 17 turns "AmbrDB-4-17" into
        // "AmbrDB-4-900", and Note 3 turns "AmbrDB-5-3" into "AmbrDB-5-901". "AmbrDB-1-99" has no
        // entry, so that link becomes plain text, while the web address passes unchanged.
        ids.insert(RecordKind::Password, 17, 900);
        ids.insert(RecordKind::Note, 3, 901);
        const auto remap = [&](const QString &target) { return remapImportedLinkTarget(target, ids); };
        const QByteArray imported = rewriteStoredLinks(stored, remap);
        QTextDocument loaded;
        prepareDocument(&loaded);
        QCOMPARE(loadDocument(imported, &loaded), LoadResult::Document);
        const auto linksOf = [](const QTextDocument *document) {
            QStringList links;
            for (const TextItem &item : taggedItems(document)) {
                if (item.jump)
                    links << item.text + QLatin1Char('=') + item.tag;
            }
            return links;
        };
        QCOMPARE(linksOf(&loaded), (QStringList{"Bank=AmbrDB-4-900", "Web=https://example.org/"}));
        // Losing a link must not lose its words: "Gone" is missing from the links above but still
        // stands in the text.
        QCOMPARE(loaded.toPlainText(), d.document.toPlainText());

        // Links in table cells too.
        QTextCursor end(&d.document);
        end.movePosition(QTextCursor::End);
        QTextTable *table = end.insertTable(1, 1);
        QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
        insertLink(cell, QStringLiteral("Minutes"), QStringLiteral("AmbrDB-5-3"));
        // rewriteLinks changes the document in place. This one still holds the old targets,
        // because the earlier rewrite worked on the saved bytes.
        QVERIFY(rewriteLinks(&d.document, remap));
        QCOMPARE(linksOf(&d.document), (QStringList{"Bank=AmbrDB-4-900", "Web=https://example.org/", "Minutes=AmbrDB-5-901"}));

        // Nothing to change: the bytes as they were; not a stored document: as they were.
        const auto keep = [](const QString &target) { return std::optional<QString>(target); };
        // Starting at -1 proves that the count is written even when it is 0.
        int turned = -1;
        QCOMPARE(rewriteStoredLinks(stored, keep, &turned), stored);
        QCOMPARE(turned, 0);
        QCOMPARE(rewriteStoredLinks(QByteArray("plain text"), keep), QByteArray("plain text"));
    }

    // Every link turned into plain text counts once: a link of two formats once, two links to
    // one record twice, links side by side in two paragraphs each; links kept count nothing.
    void linksTurnedIntoPlainTextAreCounted()
    {
        Doc d;
        QTextCursor c(&d.document);
        insertLink(c, QStringLiteral("Gone"), QStringLiteral("AmbrDB-1-99"));
        QTextCursor bold(&d.document);
        bold.setPosition(2);
        // Makes the "ne" of "Gone" bold. Merging adds the weight and keeps the link's properties,
        // so one link now consists of two pieces with different formats.
        bold.setPosition(4, QTextCursor::KeepAnchor);
        QTextCharFormat heavy;
        heavy.setFontWeight(QFont::Bold);
        bold.mergeCharFormat(heavy);
        c.movePosition(QTextCursor::End);
        insertLink(c, QStringLiteral("Gone again"), QStringLiteral("AmbrDB-1-99"));
        insertLink(c, QStringLiteral("Bank"), QStringLiteral("AmbrDB-4-17"));
        c.insertBlock();
        insertLink(c, QStringLiteral("Gone"), QStringLiteral("AmbrDB-1-99"));
        const QByteArray stored = saveDocument(&d.document);

        LinkIdMap ids;
        ids.insert(RecordKind::Password, 17, 900);
        const auto remap = [&](const QString &target) { return remapImportedLinkTarget(target, ids); };
        int turned = -1;
        QVERIFY(rewriteStoredLinks(stored, remap, &turned) != stored);
        // The three are "Gone", "Gone again" and the "Gone" of the second paragraph. "Bank" is
        // remapped to 900 and stays a link, so it is not counted.
        QCOMPARE(turned, 3);
        turned = -1;
        // The bytes were rewritten first and left the document alone, so the in-place rewrite
        // meets the same links and must reach the same count.
        QVERIFY(rewriteLinks(&d.document, remap, &turned));
        QCOMPARE(turned, 3);
    }
};

QTEST_MAIN(TestHyperlinks)
#include "tst_hyperlinks.moc"
