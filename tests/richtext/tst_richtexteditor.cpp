/*
 * Drives the rich text editor through a test host window and checks what the user sees against
 * what is stored. A typical test hands stored bytes to the host, waits for the window, edits with
 * key presses or cursors, and then compares the document and the result of store() with an
 * expected text or with a document loaded back from those bytes. Both pages' views show one
 * document, so text, undo steps and layout are shared between them. Long text is cut into pieces
 * and long words get zero-width breaks inside the document; helper functions translate between
 * those positions and the user's own text. Checks on layout depend on when the event loop runs, so
 * the order of waits and checks matters.
 */
#include "controls/imagebutton.h"
#include "richtext/richdocument.h"
#include "richtext/paragraphformatting.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/editorclipboard.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/richtextview.h"
#include "shell/texts.h"
#include "shell/ui/menustyle.h"
#include "testdocument.h"
#include "testhost.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextBlock>
#include <QTextList>
#include <QtTest>

#include <algorithm>

// The editor inside a two-page test host: one document for both pages, storing, the default
// font, the keys, the toolbars, the menu look and the texts.
class TestRichTextEditor : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this slot once before the tests. A slot ending in _data fills the table for the
    // test slot of the same name, which then runs once per row.
    void initTestCase();
    void twoPageRoundTripWithUndo();
    void undoSurvivesPageSwitch();
    void redoKeys_data();
    void redoKeys();
    void longDocumentLaidOutAsShown();
    void longWordLaidOutAtTheShownWidth();
    void longTextNotLaidOutAgainForItsScrollBar_data();
    void longTextNotLaidOutAgainForItsScrollBar();
    void longParagraphShownBeforeLaidOut();
    void endKeyWaitsForTheLayout();
    void editsAtTheCutsOfALongParagraph_data();
    void editsAtTheCutsOfALongParagraph();
    void editsAtTheBreaksOfALongWord_data();
    void editsAtTheBreaksOfALongWord();
    void tripleClickSelectsTheWholeParagraph();
    void paragraphFormatReachesEveryPiece();
    void spaceBelowFollowsParagraphEdits_data();
    void spaceBelowFollowsParagraphEdits();
    void paragraphEditsInPiecesActAsUncut_data();
    void paragraphEditsInPiecesActAsUncut();
    void store_data();
    void store();
    void defaultFont_data();
    void defaultFont();
    void keys();
    void oneViewLayouts();
    void commandsWithoutHandlerAreDisabled();
    void menuLook();
    void menuKeysAndAccessKeys();
    void translatedHints();
    void toolbarLayout();

private:
    // Builds the content in a scratch document and returns its stored form. The parameter is a
    // plain function pointer, so a lambda passed here cannot capture anything.
    static QByteArray storedOf(void (*fill)(QTextDocument *))
    {
        QTextDocument doc;
        fill(&doc);
        return RichText::saveDocument(&doc);
    }
    // Passed by address to the hosts of the tests. A test that needs other settings makes its own
    // Options, as defaultFont() does, so that one test's settings do not reach the next.
    Options m_options;
};

void TestRichTextEditor::initTestCase()
{
    // Has to happen before a menu is drawn: menuLook() compares single pixels with the MenuStyle
    // colours and heights.
    installMenuStyle();
}

void TestRichTextEditor::twoPageRoundTripWithUndo()
{
    QTextDocument original;
    TestDocument::fill(&original);
    // Kept as the reference for the last comparison, which is on bytes and so covers formats,
    // pictures and tables as well as letters.
    const QByteArray bytes = RichText::saveDocument(&original);

    TestHost host(&m_options);
    host.showRecord(bytes);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // Showing a record is not an edit. The check is repeated after the page switch, since focusing
    // the other view must not count as one either.
    QVERIFY(!host.apply->isEnabled());
    host.showDescription();
    RichTextView *view = host.editor->view(RichTextEditor::Page::Description);
    QCOMPARE(host.editor->activeView(), view);
    QVERIFY(view->hasFocus());
    QVERIFY(host.editor->richTextFocused());
    QVERIFY(!host.apply->isEnabled());

    // The letters a, b and c form one undo step, so a single Ctrl+Z removes all three. The text
    // then starts with "xy"; had the undo taken back one letter only, it would start with "abxy".
    QTest::keyClick(view, Qt::Key_A);
    QVERIFY(host.apply->isEnabled());
    QTest::keyClicks(view, QStringLiteral("bc"));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(view, QStringLiteral("xy"));
    host.ok->click();

    QTextDocument reloaded;
    QCOMPARE(RichText::loadDocument(host.stored, &reloaded), RichText::LoadResult::Document);
    QCOMPARE(RichText::plainText(&reloaded), QStringLiteral("xy") + RichText::plainText(&original));
    // Everything else came through: the same content stores to the same bytes.
    QTextCursor(&reloaded).deleteChar();
    // A new cursor stands at position 0, so the first call removes the x and this one the y.
    QTextCursor(&reloaded).deleteChar();
    QCOMPARE(RichText::saveDocument(&reloaded), bytes);
}

// Ctrl+Y redoes as Ctrl+Shift+Z does.
void TestRichTextEditor::redoKeys_data()
{
    // The whole combination is one column; the test splits it into key and modifiers again for
    // keyClick().
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Ctrl+Y") << QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

void TestRichTextEditor::redoKeys()
{
    QFETCH(QKeyCombination, key);
    TestHost host(&m_options);
    host.showRecord({});
    QVERIFY(QTest::qWaitForWindowActive(&host));
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("typed"));
    // This undo must empty the view first, otherwise finding "typed" at the end would not prove
    // that the redo did anything.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view->toPlainText(), QString());
    QTest::keyClick(view, key.key(), key.keyboardModifiers());
    QCOMPARE(view->toPlainText(), QStringLiteral("typed"));
}

void TestRichTextEditor::undoSurvivesPageSwitch()
{
    TestHost host(&m_options);
    host.showRecord({});
    QVERIFY(QTest::qWaitForWindowActive(&host));
    host.showDescription();
    RichTextView *description = host.editor->view(RichTextEditor::Page::Description);
    QTest::keyClicks(description, QStringLiteral("typed"));
    // The text was typed in the description's view. Finding it in the general view right after the
    // switch shows that nothing has to be copied between the pages.
    host.pages->setCurrentIndex(0);
    RichTextView *general = host.editor->view(RichTextEditor::Page::General);
    QCOMPARE(general->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(host.editor->activeView(), general);
    general->setFocus();
    // The save stands between the typing and the undo, so the steps below also show that the undo
    // history reaches back past a save.
    host.save();
    QSignalSpy changed(host.editor, &RichTextEditor::changed);
    host.editor->commands()->run(EditorCommand::Undo);
    QCOMPARE(general->toPlainText(), QString());
    // A document without content is stored as an empty byte array, not as the markup of an empty
    // document.
    QCOMPARE(host.editor->store(), QByteArray());
    QCOMPARE(changed.size(), 1);
    QVERIFY(host.apply->isEnabled());
    // Redo is called on the document itself, not through the commands, and is still counted: the
    // changed signal follows the document, whatever caused the edit.
    host.editor->document()->redo();
    QCOMPARE(changed.size(), 2);
    // A load is no change.
    host.editor->load(storedOf([](QTextDocument *d) { RichText::setPlainTextDocument(d, QStringLiteral("x")); }));
    QCOMPARE(changed.size(), 2);
    // The undo stack must be empty after a load, or Ctrl+Z would bring the previous record's text
    // into this one.
    QVERIFY(!host.editor->document()->isUndoAvailable());
}

void TestRichTextEditor::longDocumentLaidOutAsShown()
{
    // Makes 401 blocks: 400 paragraphs of a little over 300 characters and a last one holding
    // "last". The last block serves as the probe for how far the layout has come.
    const QByteArray bytes = storedOf([](QTextDocument *d) {
        QTextCursor c(d);
        for (int p = 0; p < 400; ++p) {
            c.insertText(QStringLiteral("paragraph %1 ").arg(p) + QStringLiteral("word ").repeated(60));
            c.insertBlock();
        }
        c.insertText(QStringLiteral("last"));
    });
    TestHost host(&m_options);
    host.editor->load(bytes);
    QTextDocument *doc = host.editor->document();
    // Loading lays out nothing far from the start, not even for the hidden view's width.
    QCOMPARE(doc->lastBlock().layout()->lineCount(), 0);
    // Whatever loading does to the document must not be left as a step the user could undo.
    QVERIFY(!doc->isUndoAvailable());
    host.show();
    host.editor->showStarted();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    QCOMPARE(view->textCursor().position(), 0);
    QCOMPARE(view->verticalScrollBar()->value(), 0);

    // The rest is laid out after the showing, and the scroll range grows to the whole text.
    QTRY_VERIFY(doc->lastBlock().layout()->lineCount() > 0);
    // The scroll bar's maximum is the text height less the part that is in view. The height is
    // rounded up to whole pixels, so a difference of one pixel is allowed.
    const int height = qCeil(doc->documentLayout()->documentSize().height());
    QTRY_VERIFY(qAbs(view->verticalScrollBar()->maximum() - (height - view->viewport()->height())) <= 1);
    // Guards against a range that matches only because the document height itself is still that of
    // the first screens.
    QVERIFY(view->verticalScrollBar()->maximum() > 40 * view->viewport()->height());

    view->setFocus();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->textCursor().block(), doc->lastBlock());
    // With the caret at the end, the view must be scrolled to within one viewport height of the
    // maximum.
    QVERIFY(view->verticalScrollBar()->value() > view->verticalScrollBar()->maximum() - view->viewport()->height());
    QVERIFY(view->viewport()->rect().contains(view->cursorRect()));
    QTest::keyClicks(view, QStringLiteral("!"));
    QCOMPARE(doc->lastBlock().text(), QStringLiteral("last!"));
    host.editor->commands()->run(EditorCommand::Undo);
    QCOMPARE(doc->lastBlock().text(), QStringLiteral("last"));
    // After the "!" is undone nothing else may be left on the stack, which shows that the layout
    // running in the background and the jump to the end added no undo steps.
    QVERIFY(!doc->isUndoAvailable());
}

// A note of one word of a million letters (a vCard's) froze the program for a minute: the layout
// measures the whole run of letters up to the next break for every line it fills, and the
// hidden view's narrow width made the lines many. Loading lays out nothing for a hidden view,
// the view shown lays the text out at its own width, and no run is longer than a few lines.
void TestRichTextEditor::longWordLaidOutAtTheShownWidth()
{
    // A single run of letters with no space, the case in which the layout finds no natural place
    // to break a line.
    const QString word(50'000, QLatin1Char('a'));
    QTextDocument source;
    RichText::setPlainTextDocument(&source, word);
    TestHost host(&m_options);
    host.editor->load(RichText::saveDocument(&source));
    QTextDocument *doc = host.editor->document();
    // A QTextBlock is a handle into the document, so this one shows the layout's later state too
    // and need not be fetched again.
    const QTextBlock block = doc->firstBlock();
    QCOMPARE(block.layout()->lineCount(), 0);
    // Finds the longest run of characters between zero-width spaces. For three letters, a break
    // and two letters, run goes 1, 2, 3, 0, 1, 2 and longest ends at 3.
    qsizetype longest = 0, run = 0;
    for (QChar c : block.text()) {
        run = c.unicode() == 0x200B ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    QVERIFY2(longest <= 256, qPrintable(QString::number(longest)));

    host.show();
    host.editor->showStarted();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Both views use the same document layout, so switching pages has to lay the text out again at
    // the width of the view that is now visible. Each page is checked after its own switch.
    for (RichTextEditor::Page page : {RichTextEditor::Page::General, RichTextEditor::Page::Description}) {
        if (page == RichTextEditor::Page::Description)
            host.showDescription();
        const RichTextView *view = host.editor->view(page);
        QVERIFY(view->isVisible());
        QTRY_VERIFY(block.layout()->lineCount() > 1);
        QCOMPARE(doc->pageSize().width(), qreal(view->viewport()->width()));
        // The document margin lies on both sides of the text, so it is taken off the viewport's
        // width twice.
        const qreal textWidth = view->viewport()->width() - 2 * doc->documentMargin();
        QVERIFY(block.layout()->lineAt(0).width() <= textWidth);
        // QTextLine::width() is the width the line was given, not that of its letters. The upper
        // bound alone would also accept lines laid out for a much narrower, hidden view; this
        // lower bound rejects them.
        QVERIFY(block.layout()->lineAt(0).width() > textWidth / 2);
    }
    // The breaks counted above are in the document but not in the plain text, which must equal the
    // word that went in.
    QCOMPARE(RichText::plainText(doc), word);
}

// A view laid a text out at its whole width, then again at the narrower width once its scroll
// bar appeared: seconds more for a description of ten million letters. A text too long for any
// window is laid out at the width left beside the bar only; a short one keeps the whole width.
void TestRichTextEditor::longTextNotLaidOutAgainForItsScrollBar_data()
{
    // Besides the length, each row says whether the vertical scroll bar is expected. That flag
    // also decides whether the widths are checked pair by pair at the end.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("bar");
    QTest::newRow("long") << 200'000 << true;
    QTest::newRow("short") << 200 << false;
}

void TestRichTextEditor::longTextNotLaidOutAgainForItsScrollBar()
{
    QFETCH(int, length);
    QFETCH(bool, bar);
    QTextDocument source;
    RichText::setPlainTextDocument(&source, QString(length, QLatin1Char('b')));
    TestHost host(&m_options);
    host.editor->load(RichText::saveDocument(&source));
    QTextDocument *doc = host.editor->document();
    // Collects the page width at each update signal, in order. Its neighbours show whether the
    // text was laid out a second time for the bar.
    QList<qreal> laidOutAt;
    // Each layout pass ends in an update of what it laid out.
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, doc,
            [&] { laidOutAt.append(doc->pageSize().width()); });
    // The page is chosen before the window is shown, so the description is the first view to be
    // laid out and the general view's width does not enter the list that way.
    host.showDescription();
    host.show();
    host.editor->showStarted();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const RichTextView *view = host.editor->view(RichTextEditor::Page::Description);
    QTRY_VERIFY(view->isVisible() && doc->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(view->verticalScrollBar()->isVisible(), bar);
    QVERIFY(!laidOutAt.isEmpty());
    // The last layout must be the one for the width the viewport ends up with, with or without the
    // bar beside it.
    QCOMPARE(laidOutAt.last(), qreal(view->viewport()->width()));
    // No layout followed the bar's coming: none at a width the bar then narrowed.
    const qreal barWidth = view->verticalScrollBar()->width();
    // Compares each width with the one before. With a bar 17 pixels wide, 400 followed by 383
    // fails, since the second pass only made room for the bar; 400 followed by 400 passes. The
    // loop starts at 1 because it looks back one entry, and the short text skips it.
    for (qsizetype i = 1; bar && i < laidOutAt.size(); ++i)
        QVERIFY2(laidOutAt.at(i - 1) - laidOutAt.at(i) != barWidth, qPrintable(QString::number(laidOutAt.at(i))));
}

namespace {
// The offset in the user's text (plain text) of a document position, for text without word breaks.
int userOffset(const QTextDocument *doc, int position)
{
    // Walks the blocks and adds up what the user's text has before each of them.
    int offset = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // A block's length includes its closing separator, so the position just before the
        // separator still belongs to this block and not to the next.
        if (position < block.position() + block.length())
            return offset + position - block.position();
        // The separator counts as a line break in the user's text, except where the next block
        // continues the same paragraph. For "before", a piece of 10 letters and a continuing
        // piece, the last starts at document position 7 + 11 = 18 and at user offset 7 + 10 = 17.
        offset += block.length() - (RichText::continuesParagraph(block.next()) ? 1 : 0);
    }
    return offset;
}

// Returns the first block that continues a paragraph, which is the second piece of the first
// paragraph that was cut; its position is the first cut. The block is invalid when no paragraph is
// cut, and callers check for that.
QTextBlock firstPiece(const QTextDocument *doc)
{
    QTextBlock block = doc->begin();
    while (block.isValid() && !RichText::continuesParagraph(block))
        block = block.next();
    return block;
}
} // namespace

// A description of ten million letters on one line held the window for seconds before its first
// paint: Qt lays a paragraph out whole. Loaded in pieces, the window shows with the first pieces
// laid out, and the rest follows on the event loop.
void TestRichTextEditor::longParagraphShownBeforeLaidOut()
{
    // Long enough for about a hundred pieces, so that the layout cannot have reached the last one
    // when the window first shows.
    const QString line = TestDocument::words(100 * RichText::PieceLength);
    TestHost host(&m_options);
    host.showRecord(RichText::storedPlainText({line}));
    QTextDocument *doc = host.editor->document();
    // These two checks must stay ahead of any wait: the first block already has lines while the
    // last has none. QTRY_VERIFY below then runs the event loop, which lets the remaining pieces
    // be laid out.
    QVERIFY(doc->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(doc->lastBlock().layout()->lineCount(), 0);
    QTRY_VERIFY(doc->lastBlock().layout()->lineCount() > 0);
    QCOMPARE(RichText::plainText(doc), line);
}

// Ctrl+End pressed while the rest is still being laid out does not have it laid out at once: the
// jump waits for the layout's steps, and the keys typed after it land at the end, in order.
void TestRichTextEditor::endKeyWaitsForTheLayout()
{
    const QString line = TestDocument::words(100 * RichText::PieceLength);
    TestHost host(&m_options);
    host.showRecord(RichText::storedPlainText({line}));
    QTextDocument *doc = host.editor->document();
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    QVERIFY(view->isVisible());
    // The precondition of the whole test. If the layout were already complete, Ctrl+End would have
    // nothing to wait for.
    QCOMPARE(doc->lastBlock().layout()->lineCount(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    // Still no lines in the last block: the key press returned without forcing the rest of the
    // layout.
    QCOMPARE(doc->lastBlock().layout()->lineCount(), 0);
    QTest::keyClicks(view, QStringLiteral("XYZ"));
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    // The typed letters are being held back. Had they been inserted at once, they would stand at
    // the caret's old place at the start of the text.
    QCOMPARE(RichText::plainText(doc), line);
    QTRY_COMPARE(RichText::plainText(doc), line + QStringLiteral("XYZ"));
    // Shift+Left was pressed during the wait as well. It has to be replayed after the letters, and
    // so selects the last of them.
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("Z"));
    // characterCount() includes the final paragraph separator. With n characters of text it is n +
    // 1, and the last letter begins at n - 1, hence the 2.
    QCOMPARE(view->textCursor().selectionStart(), doc->characterCount() - 2);
}

// The cuts are no text of the user's: an edit there acts on the user's text around them, and a
// paragraph the user starts inside a piece stays a paragraph of its own when stored.
void TestRichTextEditor::editsAtTheCutsOfALongParagraph_data()
{
    QTest::addColumn<QString>("edit");
    // The row names also select the branch in the test, so both strings have to be kept the same.
    // A name that matches no branch makes no edit, and the final comparisons would then hold
    // without testing anything.
    for (const char *edit :
         {"Return in a piece", "Return at the cut", "Return at the end of the piece before", "Backspace at the cut",
          "Delete at the cut", "Backspace at the cut, undone", "Left over the cut", "Right over the cut",
          "typing into an emptied piece, then Return", "deleting from the paragraph's start into a piece",
          "deleting from the paragraph before into a piece", "pasting the whole text into a piece",
          "selection ending at an emptied piece", "Ctrl+Right and Ctrl+Left over the cut"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

void TestRichTextEditor::editsAtTheCutsOfALongParagraph()
{
    QFETCH(QString, edit);
    // The expected text. Each branch makes its edit in the view and the matching change in this
    // string, and both are compared at the end.
    QString text = QStringLiteral("before\n") + TestDocument::words(3 * RichText::PieceLength) + QStringLiteral("\nafter");
    TestHost host(&m_options);
    host.showRecord(RichText::storedPlainText(text.split(QLatin1Char('\n'))));
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    view->setFocus();
    QTextDocument *doc = host.editor->document();
    const QTextBlock piece = firstPiece(doc);
    QVERIFY(piece.isValid());
    // The same place counted in two ways: cut is the document position where the second piece
    // starts, k its offset in the user's text. The separator at this first cut is not the user's,
    // so k is one less than cut.
    const int cut = piece.position();
    const int k = userOffset(doc, cut);
    // Text with spaces is cut after a space, so the character before the cut is a space and the
    // next piece starts with a word.
    QCOMPARE(text.at(k - 1), QLatin1Char(' '));
    // Sets the view's caret, or a selection from anchor to position when an anchor is given. A
    // negative anchor stands for no selection.
    const auto caretAt = [&](int position, int anchor = -1) {
        QTextCursor caret(doc);
        caret.setPosition(anchor < 0 ? position : anchor);
        caret.setPosition(position, QTextCursor::KeepAnchor);
        view->setTextCursor(caret);
    };
    if (edit == QLatin1String("Return in a piece")) {
        // Three letters into the piece. The pieces that follow must now belong to the new
        // paragraph, and the cut before it must still not appear as a line break.
        caretAt(cut + 3);
        QTest::keyClick(view, Qt::Key_Return);
        text.insert(k + 3, QLatin1Char('\n'));
    } else if (edit == QLatin1String("Return at the cut")) {
        caretAt(cut);
        QTest::keyClick(view, Qt::Key_Return);
        text.insert(k, QLatin1Char('\n'));
    } else if (edit == QLatin1String("Return at the end of the piece before")) {
        // The end of one piece and the start of the next are two document positions but one place
        // in the user's text. The expected result is therefore the same as for Return at the cut.
        caretAt(cut - 1);
        QTest::keyClick(view, Qt::Key_Return);
        text.insert(k, QLatin1Char('\n'));
    } else if (edit == QLatin1String("Backspace at the cut")) {
        caretAt(cut);
        QTest::keyClick(view, Qt::Key_Backspace);
        // The key must remove the space before the cut. Removing only the block separator would
        // join two pieces and leave the user's text unchanged, as if the key had not worked.
        text.remove(k - 1, 1);
    } else if (edit == QLatin1String("Delete at the cut")) {
        caretAt(cut - 1);
        QTest::keyClick(view, Qt::Key_Delete);
        // The mirror case: from the end of the piece before, Delete takes the first letter of the
        // next piece.
        text.remove(k, 1);
    } else if (edit == QLatin1String("Backspace at the cut, undone")) {
        caretAt(cut);
        QTest::keyClick(view, Qt::Key_Backspace);
        // The expected text stays as it was, since one Ctrl+Z has to bring back everything the
        // Backspace changed.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    } else if (edit == QLatin1String("Left over the cut")) {
        caretAt(cut);
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClicks(view, QStringLiteral("Z"));
        // One press of Left goes over the cut and the space before it, so the Z lands ahead of
        // that space. Had the cut used up the press, the Z would be at k.
        text.insert(k - 1, QLatin1Char('Z'));
    } else if (edit == QLatin1String("Right over the cut")) {
        caretAt(cut - 1);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClicks(view, QStringLiteral("Z"));
        // One press of Right leaves the end of the piece and also passes the first letter of the
        // next, which puts the Z at k + 1.
        text.insert(k + 1, QLatin1Char('Z'));
    } else if (edit == QLatin1String("typing into an emptied piece, then Return")) {
        // The length without the separator, so that the selection empties the piece but leaves its
        // block standing.
        const int length = piece.length() - 1;
        caretAt(cut + length, cut);
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClicks(view, QStringLiteral("x"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("y"));
        // The x stays in the emptied piece and so in the old paragraph, without a line break
        // before it. The y starts a new paragraph, which takes over the pieces that follow.
        text.replace(k, length, QStringLiteral("x\ny"));
    } else if (edit == QLatin1String("deleting from the paragraph's start into a piece")) {
        const int start = RichText::paragraphStart(piece).position();
        caretAt(cut + 3, start);
        QTest::keyClick(view, Qt::Key_Delete);
        // Offsets are taken again after the deletion. That works for the start, because nothing
        // before it has changed; k was computed before the edit and still holds for the expected
        // text.
        text.remove(userOffset(doc, start), k + 3 - userOffset(doc, start));
    } else if (edit == QLatin1String("deleting from the paragraph before into a piece")) {
        // The anchor is inside "before". No cut comes ahead of it, so position 2 is also user
        // offset 2, and the result joins "be" to what is left of the long paragraph.
        caretAt(cut + 3, 2);
        QTest::keyClick(view, Qt::Key_Delete);
        text.remove(2, k + 3 - 2);
    } else if (edit == QLatin1String("pasting the whole text into a piece")) {
        // Copies the selection the way the editor does, cuts included. What is pasted must be the
        // user's text alone, without a line break at any of them.
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        const std::unique_ptr<QMimeData> copied(RichText::editorCopyData(all));
        caretAt(cut + 3);
        view->pasteData(copied.get());
        // Inserts a separate QString of the text, so that the source is not the string being
        // changed.
        text.insert(k + 3, QString(text));
    } else if (edit == QLatin1String("selection ending at an emptied piece")) {
        // Qt sets the caret's format on a whole selection: the cut's mark must not go.
        const int length = piece.length() - 1;
        caretAt(cut + length, cut);
        QTest::keyClick(view, Qt::Key_Delete);
        QTextCursor bold(doc);
        // Makes 20 letters bold, from cut - 21 up to cut - 1, the end of the piece before the
        // emptied one. They are the evidence that extending the selection does not reformat what
        // it covers.
        bold.setPosition(cut - 21);
        bold.setPosition(cut - 1, QTextCursor::KeepAnchor);
        QTextCharFormat heavy;
        heavy.setFontWeight(QFont::Bold);
        bold.mergeCharFormat(heavy);
        caretAt(cut - 30);
        // There are 30 positions from cut - 30 to cut, where the emptied piece begins, hence 30
        // presses.
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        text.remove(k, length);
        int heavyLetters = 0;
        // QTextCursor::charFormat() gives the format of the character before the cursor, so
        // position at + 1 is needed to read the letter at at.
        for (int at = cut - 21; at < cut - 1; ++at) {
            QTextCursor one(doc);
            one.setPosition(at + 1);
            heavyLetters += one.charFormat().fontWeight() == QFont::Bold ? 1 : 0;
        }
        QCOMPARE(heavyLetters, 20);
    } else if (edit == QLatin1String("Ctrl+Right and Ctrl+Left over the cut")) {
        // One press from the last word before the cut to the first after it, and back.
        caretAt(cut - 4);
        QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(view->textCursor().position(), cut);
        QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
        // The space is the last character of the piece, at cut - 2, so this position is the end of
        // the last word. StartOfWord from there gives the place where Ctrl+Left has to stop.
        QTextCursor word(doc);
        word.setPosition(cut - 2);
        word.movePosition(QTextCursor::StartOfWord);
        QCOMPARE(view->textCursor().position(), word.position());
    }
    // Checked twice, because the stored form is produced separately: an edit can look right in the
    // document and still lose or gain a line break when stored.
    QCOMPARE(RichText::plainText(doc), text);
    QCOMPARE(RichText::plainTextOfStored(host.editor->store()), text);
}

// The breaks put into a long word are no text of the user's: keys act on the letters around them,
// and a zero-width space the user types there is the user's and stored.
void TestRichTextEditor::editsAtTheBreaksOfALongWord_data()
{
    QTest::addColumn<QString>("edit");
    // As with the cuts, these names select the branch in the test and must match it to the letter.
    for (const char *edit : {"typing a zero-width space after a break", "Backspace after a break", "Delete before a break",
                             "Left over a break", "Right over a break"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

void TestRichTextEditor::editsAtTheBreaksOfALongWord()
{
    QFETCH(QString, edit);
    QString text;
    // The letters run through the alphabet, so neighbours differ and deleting or replacing the
    // wrong one shows in the comparison. A word of equal letters would hide it.
    for (int i = 0; i < 20000; ++i)
        text += QChar(u'a' + i % 26);
    TestHost host(&m_options);
    host.showRecord(RichText::storedPlainText({text}));
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    view->setFocus();
    QTextDocument *doc = host.editor->document();
    // Letters fill positions 0 to MaxWordLength - 1, the break stands at MaxWordLength and the
    // next letter follows it. In the user's text that letter has the offset MaxWordLength, called
    // k below.
    const int after = int(RichText::MaxWordLength) + 1;   // the first break stands before it
    QCOMPARE(doc->characterAt(after - 1), QChar(0x200B));
    QTextCursor caret(doc);
    // The two forward keys start one letter ahead of the break, the others directly behind it, so
    // that each edit has to pass the break.
    caret.setPosition(edit == QLatin1String("Delete before a break") || edit == QLatin1String("Right over a break")
                          ? after - 2 : after);
    view->setTextCursor(caret);
    const qsizetype k = RichText::MaxWordLength;
    if (edit == QLatin1String("typing a zero-width space after a break")) {
        // A zero-width space has no Qt key code, so the events are built by hand with the
        // character as their text. This one has to be stored, unlike the same character standing
        // as a break directly before it.
        for (const QChar c : QStringLiteral("Q\u200BR")) {
            QKeyEvent press(QEvent::KeyPress, c == QLatin1Char('Q') ? Qt::Key_Q : c == QLatin1Char('R') ? Qt::Key_R : 0,
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(view, &press);
        }
        text.insert(k, QStringLiteral("Q\u200BR"));
    } else if (edit == QLatin1String("Backspace after a break")) {
        // Backspace has to take the letter before the break and not the break. The K typed next
        // then stands in that letter's place at k - 1.
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClicks(view, QStringLiteral("K"));
        text.replace(k - 1, 1, QStringLiteral("K"));
    } else if (edit == QLatin1String("Delete before a break")) {
        // The first press removes the letter before the break and the second the letter after it.
        // If the break used up a press, one letter too many would remain.
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_Delete);
        text.remove(k - 1, 2);
    } else if (edit == QLatin1String("Left over a break")) {
        // Left goes over the break and one letter together, so the Z is expected at k - 1 and not
        // at k.
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClicks(view, QStringLiteral("Z"));
        text.insert(k - 1, QLatin1Char('Z'));
    } else if (edit == QLatin1String("Right over a break")) {
        // The caret goes from k - 1 to k and then to k + 1. The second press is the one that
        // crosses the break along with a letter.
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClicks(view, QStringLiteral("Z"));
        text.insert(k + 1, QLatin1Char('Z'));
    }
    QCOMPARE(RichText::plainText(doc), text);
    QCOMPARE(RichText::plainTextOfStored(host.editor->store()), text);
}

// A third click selects the paragraph under it, all of a long one's pieces.
void TestRichTextEditor::tripleClickSelectsTheWholeParagraph()
{
    const QString line = TestDocument::words(3 * RichText::PieceLength);
    TestHost host(&m_options);
    host.showRecord(RichText::storedPlainText({QStringLiteral("before"), line, QStringLiteral("after")}));
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    QTextDocument *doc = host.editor->document();
    // Block 0 is "before", block 1 the start of the long paragraph and block 2 its second piece.
    // Without a cut the click would prove nothing about pieces.
    QVERIFY(RichText::continuesParagraph(doc->firstBlock().next().next()));
    // A point 40 pixels below the middle of the first line, which falls into the long paragraph
    // since that fills many lines.
    const QPoint inText = view->cursorRect(QTextCursor(doc->findBlockByNumber(0))).center() + QPoint(0, 40);
    // A double click followed at once by a click at the same point is what Qt views take as a
    // triple click, so nothing that waits may come between the two.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, inText);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, inText);
    QString selected = RichText::selectedUserText(view->textCursor());
    // The selection may take in the separator that closes the paragraph. It is dropped here, so
    // the test accepts either form but no line break inside the text.
    if (selected.endsWith(QChar(QChar::ParagraphSeparator)))
        selected.chop(1);
    QCOMPARE(selected, line);
}

// Paragraph formatting set with the caret in a later piece reaches the whole paragraph, and what
// belongs to its start stays there.
namespace {
// Each paragraph the user sees (its first letters) with the space shown under it, and the space
// between its pieces.
QStringList shownGaps(QTextDocument *doc)
{
    // Both documents that are compared get the same fixed width, so their lines wrap alike. The
    // width also has nothing to do with the size of the window.
    doc->setTextWidth(600);
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QStringList out;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        // Measures the distance between the drawn rectangles and not the margins in the formats,
        // since the space between two blocks results from both of their margins. The last block
        // has no neighbour, so its bottom margin is used.
        const qreal gap = next.isValid() ? layout->blockBoundingRect(next).top() - layout->blockBoundingRect(block).bottom()
                                         : block.blockFormat().bottomMargin();
        // Between two pieces there must be no space at all. A cut adds an entry only when there is
        // some, so a correct cut leaves no trace in the list.
        if (RichText::continuesParagraph(next)) {
            if (gap != 0)
                out.append(QStringLiteral("gap %1 at a cut").arg(gap));
            continue;
        }
        // Named after the paragraph's first piece even when the gap lies below its last one, which
        // lets a list from a cut text match that of an uncut one.
        out.append(QStringLiteral("%1: %2").arg(RichText::paragraphStart(block).text().left(12)).arg(gap));
    }
    return out;
}
} // namespace

void TestRichTextEditor::spaceBelowFollowsParagraphEdits_data()
{
    QTest::addColumn<QString>("edit");
    // Each key that changes the text is one undo step. In the row with Delete, the Left pressed in
    // between moves the caret only and is not counted.
    QTest::addColumn<int>("steps");   // undo steps it makes
    for (const char *edit : {"Return in a piece", "Return in the last piece", "line inserted in a piece",
                             "table inserted in a piece", "Backspace joining the paragraph after",
                             "Delete joining the paragraph before", "Backspace joining the first piece to the paragraph before"})
        QTest::newRow(edit) << QString::fromLatin1(edit) << 1;
    for (const char *edit : {"Return in a piece, then Backspace", "Return in a piece, then Delete", "Return at the cut, then Backspace"})
        QTest::newRow(edit) << QString::fromLatin1(edit) << 2;
}

// A long paragraph shows its space below after its last piece only. Return inside it or a join at
// its edges changes which piece is last: what shows is what shows when the text is opened again,
// and Undo takes the edit back whole.
void TestRichTextEditor::spaceBelowFollowsParagraphEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, steps);
    QTextDocument whole;
    // The margins below all differ (4, 18 and 7), so a gap taken from the wrong paragraph shows up
    // as a wrong number.
    whole.setHtml(QStringLiteral("<p style=\"margin-top:0px; margin-bottom:4px;\">before</p>"
                                 "<p style=\"margin-top:14px; margin-bottom:18px;\">")
                  + TestDocument::words(3 * RichText::PieceLength)
                  + QStringLiteral("</p><p style=\"margin-top:0px; margin-bottom:7px;\">after</p>"));
    RichText::prepareDocument(&whole);
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&whole));
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    RichTextView *view = host.editor->view(RichTextEditor::Page::General);
    view->setFocus();
    QTextDocument *doc = host.editor->document();
    const QTextBlock piece = firstPiece(doc);
    QVERIFY(piece.isValid());
    const int cut = piece.position();
    const auto caretAt = [&](int position) {
        QTextCursor caret(doc);
        caret.setPosition(position);
        view->setTextCursor(caret);
    };
    const auto key = [&](Qt::Key k) { QTest::keyClick(view, k); };
    // Both references are taken before the edit and after loading, so they already include the
    // cuts made by the load.
    const QStringList original = shownGaps(doc);
    const QString text = RichText::plainText(doc);
    // Matches three rows: Return alone, and Return followed by Backspace or Delete, which undo the
    // split by hand from either side.
    if (edit.startsWith(QLatin1String("Return in a piece"))) {
        // This position is in the first piece. After Return the part before it is a complete
        // paragraph and needs the space below, while the rest of the piece now begins the
        // paragraph that ends with the last piece.
        caretAt(cut - 100);
        key(Qt::Key_Return);
        if (edit.endsWith(QLatin1String("Backspace"))) {
            key(Qt::Key_Backspace);
        } else if (edit.endsWith(QLatin1String("Delete"))) {
            // Return leaves the caret at the start of the new paragraph. Left takes it back to the
            // end of the one before, from where Delete joins the two.
            key(Qt::Key_Left);
            key(Qt::Key_Delete);
        }
    } else if (edit == QLatin1String("line inserted in a piece")) {
        QTextCursor caret(doc);
        caret.setPosition(cut - 100);
        RichText::insertHorizontalLine(caret, 2, Qt::black);
    } else if (edit == QLatin1String("table inserted in a piece")) {
        QTextCursor caret(doc);
        caret.setPosition(cut - 100);
        RichText::insertStandardTable(caret, 1, 2);
        // Gives the view the cursor as the insertion left it; the insertion itself worked on the
        // document, not through the view.
        view->setTextCursor(caret);
    } else if (edit == QLatin1String("Return at the cut, then Backspace")) {
        caretAt(cut);
        key(Qt::Key_Return);
        key(Qt::Key_Backspace);
    } else if (edit == QLatin1String("Return in the last piece")) {
        // The last block is "after", so the one before it is the long paragraph's last piece.
        caretAt(doc->lastBlock().previous().position() + 100);
        key(Qt::Key_Return);
    } else if (edit == QLatin1String("Backspace joining the paragraph after")) {
        caretAt(doc->lastBlock().position());
        key(Qt::Key_Backspace);
    } else if (edit == QLatin1String("Delete joining the paragraph before")) {
        // The length less the separator is the end of "before", from where Delete joins the long
        // paragraph to it.
        caretAt(doc->firstBlock().length() - 1);
        key(Qt::Key_Delete);
    } else if (edit == QLatin1String("Backspace joining the first piece to the paragraph before")) {
        caretAt(doc->firstBlock().next().position());
        key(Qt::Key_Backspace);
    }
    const QStringList shown = shownGaps(doc);
    const QByteArray stored = host.editor->store();
    // Loading into a new document cuts the text afresh, so its gaps are what the user would see on
    // opening the record again. The edited document must already show the same.
    QTextDocument reopened;
    QCOMPARE(RichText::loadDocument(stored, &reopened), RichText::LoadResult::Document);
    QCOMPARE(shown, shownGaps(&reopened));
    // Undone as many times as the row says. Text and gaps are both compared, because a margin left
    // behind would not show in the text.
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(RichText::plainText(doc), text);
    QCOMPARE(shownGaps(doc), original);
}

namespace {
// Each paragraph's own format as the user sees it, and a note wherever one of its later pieces
// stands otherwise (aligned, indented or directed differently).
QStringList paragraphLooks(QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        // For the first piece, or a paragraph that is not cut, this is the block itself; the later
        // pieces are measured against it.
        const QTextBlock first = RichText::paragraphStart(block);
        const QTextBlockFormat own = RichText::paragraphFormat(first);
        if (block != first) {
            const QTextBlockFormat piece = block.blockFormat();
            // A later piece is not an item of the list, so it needs the list's indent in its own
            // format to line up. With an own indent of 0 in a list whose indent is 1, the pieces
            // must have 1.
            const int indent = own.indent() + (first.textList() ? first.textList()->format().indent() : 0);
            // First-line indent and top margin belong to the paragraph's start. On a later piece
            // they would show as a step or a gap in the middle of the text.
            if (piece.alignment() != own.alignment() || piece.indent() != indent
                || block.textDirection() != first.textDirection() || piece.textIndent() != 0 || piece.topMargin() != 0)
                out.append(QStringLiteral("piece unlike its paragraph"));
            continue;
        }
        const QTextList *list = block.textList();
        // A paragraph outside a list reads "list 0 item -1". The text itself is left out, so that
        // a short and a long version of the same paragraph give equal entries.
        out.append(QStringLiteral("list %1 item %2, align %3, indent %4, top %5, first line %6")
                       .arg(list ? int(list->format().style()) : 0)
                       .arg(list ? list->itemNumber(block) : -1)
                       .arg(int(own.alignment()))
                       .arg(own.indent())
                       .arg(own.topMargin())
                       .arg(own.textIndent()));
    }
    return out;
}
} // namespace

void TestRichTextEditor::paragraphEditsInPiecesActAsUncut_data()
{
    QTest::addColumn<QString>("html");   // %1: the paragraph's text
    QTest::addColumn<QString>("edit");
    const QString item = QStringLiteral("<p>before</p><ul><li>first</li><li>%1</li></ul><p>after</p>");
    const QString indented = QStringLiteral("<p>before</p><p style=\"margin-top:14px; text-indent:20px;\">%1</p><p>after</p>");
    // The two paragraphs differ in alignment, direction and indent, so it can be told which one's
    // format the joined paragraph has taken.
    const QString joined = QStringLiteral("<p align=\"center\">short</p><p dir=\"rtl\" style=\"margin-left:30px;\">%1</p><p>after</p>");
    QTest::newRow("Return near the end of a list item") << item << "Return";
    QTest::newRow("Return near the end of an indented paragraph") << indented << "Return";
    QTest::newRow("lines pasted near the end of a list item") << item << "paste";
    QTest::newRow("line inserted near the end of a list item") << item << "line";
    QTest::newRow("table inserted near the end of an indented paragraph") << indented << "table";
    QTest::newRow("Backspace joining onto a centred paragraph") << joined << "Backspace";
    QTest::newRow("Delete joining onto a centred paragraph") << joined << "Delete";
}

// An edit near the end of a long paragraph (in a later piece) or at its start gives the formats the
// same edit gives in a short one: shown so, stored so, and taken back by one Undo.
void TestRichTextEditor::paragraphEditsInPiecesActAsUncut()
{
    QFETCH(QString, html);
    QFETCH(QString, edit);
    // One entry per length: first the looks after editing the short, uncut text, then those for
    // the long one. Everything in the loop is done the same way for both.
    QStringList results;
    for (const int length : {300, 3 * RichText::PieceLength}) {
        QTextDocument source;
        source.setHtml(html.arg(TestDocument::words(length)));
        RichText::prepareDocument(&source);
        TestHost host(&m_options);
        host.showRecord(RichText::saveDocument(&source));
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        RichTextView *view = host.editor->view(RichTextEditor::Page::General);
        view->setFocus();
        QTextDocument *doc = host.editor->document();
        // Makes sure that the short text really is uncut and the long one really is cut, without
        // which the comparison would mean nothing.
        QCOMPARE(firstPiece(doc).isValid(), length > RichText::PieceLength);
        // The paragraph of the long text.
        QTextBlock start = doc->firstBlock();
        // The paragraphs around it are far shorter than 200 letters. The loop has no other end, so
        // the HTML of a new row needs its %1 paragraph.
        while (start.text().size() < 200)
            start = start.next();
        // The last position inside the paragraph, before its separator; for a cut paragraph this
        // lies in its last piece.
        const int end = RichText::paragraphEnd(start).position() + RichText::paragraphEnd(start).length() - 1;
        const QStringList original = paragraphLooks(doc);
        const QString text = RichText::plainText(doc);
        QTextCursor caret(doc);
        // Backspace joins from the start of the long paragraph and Delete from the end of the one
        // before. The other edits take place 100 letters ahead of the paragraph's end.
        caret.setPosition(edit == QLatin1String("Backspace") ? start.position()
                          : edit == QLatin1String("Delete") ? start.position() - 1
                                                             : end - 100);
        if (length > RichText::PieceLength && edit != QLatin1String("Backspace") && edit != QLatin1String("Delete"))
            QVERIFY(RichText::continuesParagraph(caret.block()));
        view->setTextCursor(caret);
        if (edit == QLatin1String("Return")) {
            QTest::keyClick(view, Qt::Key_Return);
        } else if (edit == QLatin1String("Backspace")) {
            QTest::keyClick(view, Qt::Key_Backspace);
        } else if (edit == QLatin1String("Delete")) {
            QTest::keyClick(view, Qt::Key_Delete);
        } else if (edit == QLatin1String("paste")) {
            QMimeData data;
            // The closing line break matters: after "one" and "two" the paste also separates the
            // rest of the paragraph.
            data.setText(QStringLiteral("one\ntwo\n"));
            view->pasteData(&data);
        } else if (edit == QLatin1String("line")) {
            RichText::insertHorizontalLine(caret, 2, Qt::black);
        } else if (edit == QLatin1String("table")) {
            RichText::insertStandardTable(caret, 1, 2);
        }
        const QStringList shown = paragraphLooks(doc);
        QTextDocument reopened;
        QCOMPARE(RichText::loadDocument(host.editor->store(), &reopened), RichText::LoadResult::Document);
        QCOMPARE(shown, paragraphLooks(&reopened));
        results.append(shown.join(QLatin1Char('\n')));
        // One press for all edits. A correction of the pieces' formats that made an undo step of
        // its own would leave the original looks unrestored here.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(RichText::plainText(doc), text);
        QCOMPARE(paragraphLooks(doc), original);
    }
    // The last entry is the cut text's and the first the uncut one's, so the expected formats need
    // not be written down in the table.
    QCOMPARE(results.last(), results.first());
}

void TestRichTextEditor::paragraphFormatReachesEveryPiece()
{
    const QString line = TestDocument::words(3 * RichText::PieceLength);
    TestHost host(&m_options);
    host.showRecord(RichText::storedPlainText({QStringLiteral("before"), line}));
    QTextDocument *doc = host.editor->document();
    QTextCursor caret(doc);
    // Two letters into the third piece, so the change has to reach backwards to the paragraph's
    // start as well as forwards.
    caret.setPosition(firstPiece(doc).next().position() + 2);
    QVERIFY(RichText::continuesParagraph(caret.block()));
    QVERIFY(RichText::changeParagraphs(caret, [](QTextBlockFormat &f) {
        f.setAlignment(Qt::AlignHCenter);
        f.setTextIndent(20);
    }));
    // The paragraph before shares no piece with the caret's and must keep its alignment.
    QCOMPARE(doc->firstBlock().blockFormat().alignment(), Qt::AlignLeft);
    for (QTextBlock block = doc->firstBlock().next(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().alignment(), Qt::AlignHCenter);
        // The first-line indent goes to the first piece alone. On the others it would push in a
        // line in the middle of the paragraph.
        QCOMPARE(block.blockFormat().textIndent(), RichText::continuesParagraph(block) ? 0.0 : 20.0);
    }
    QTextDocument stored;
    // The stored form knows nothing of the cuts: block 1 of the loaded document carries the
    // paragraph's format, and the text has a single line break.
    RichText::loadDocument(host.editor->store(), &stored);
    QCOMPARE(stored.firstBlock().next().blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(stored.firstBlock().next().blockFormat().textIndent(), 20.0);
    QCOMPARE(RichText::plainText(&stored), QStringLiteral("before\n") + line);
}

void TestRichTextEditor::store_data()
{
    // Names what is put into an empty record. "new" matches no branch in the test and leaves the
    // record as it was shown.
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("stored");
    QTest::newRow("new document") << "new" << false;
    QTest::newRow("only empty paragraphs") << "paragraphs" << false;
    // A space is the user's text and is kept, while empty paragraphs on their own are not.
    QTest::newRow("one space") << "space" << true;
    QTest::newRow("only a picture") << "picture" << true;
    QTest::newRow("only a line") << "line" << true;
    QTest::newRow("only a table") << "table" << true;
}

void TestRichTextEditor::store()
{
    QFETCH(QString, content);
    QFETCH(bool, stored);
    TestHost host(&m_options);
    host.showRecord({});
    QTextCursor c(host.editor->document());
    if (content == QLatin1String("paragraphs")) {
        c.insertBlock();
        c.insertBlock();
    } else if (content == QLatin1String("space")) {
        c.insertText(QStringLiteral(" "));
    } else if (content == QLatin1String("picture")) {
        RichText::insertPicture(c, TestDocument::picture());
    } else if (content == QLatin1String("line")) {
        RichText::insertHorizontalLine(c, 2, QColor(0, 0, 255));
    } else if (content == QLatin1String("table")) {
        RichText::insertStandardTable(c, 2, 2);
    }
    const QByteArray bytes = host.editor->store();
    // An empty result is the sign that there is nothing to store, so it must not appear for a
    // record that holds a picture, a line or a table without any text.
    QCOMPARE(!bytes.isEmpty(), stored);
    if (stored) {
        QTextDocument back;
        QCOMPARE(RichText::loadDocument(bytes, &back), RichText::LoadResult::Document);
    }
}

void TestRichTextEditor::defaultFont_data()
{
    QTest::addColumn<QString>("record");
    // A picture without text counts like an empty record here: the first letters typed have no
    // text beside them to take a font from.
    QTest::addColumn<bool>("takesDefault");
    QTest::newRow("empty description") << "empty" << true;
    QTest::newRow("record with text") << "text" << false;
    QTest::newRow("picture only") << "picture" << true;
}

void TestRichTextEditor::defaultFont()
{
    QFETCH(QString, record);
    QFETCH(bool, takesDefault);
    // Separate options, so that the Arial setting does not reach the other tests through
    // m_options.
    Options options;
    options.defaultFont.name = QStringLiteral("Arial");
    options.defaultFont.pointSize = 12;
    options.defaultFont.bold = true;

    QByteArray bytes;
    if (record == QLatin1String("text")) {
        bytes = storedOf([](QTextDocument *d) {
            RichText::prepareDocument(d);
            // Uses the standard style explicitly, which gives the test a known font to compare the
            // typed letter with.
            QTextCursor(d).insertText(QStringLiteral("Kept"), RichText::standardTextStyle(RichText::NormalText));
        });
    } else if (record == QLatin1String("picture")) {
        bytes = storedOf([](QTextDocument *d) {
            RichText::prepareDocument(d);
            QTextCursor c(d);
            RichText::insertPicture(c, TestDocument::picture());
        });
    }
    TestHost host(&options);
    host.showRecord(bytes);
    QVERIFY(QTest::qWaitForWindowActive(&host));
    host.showDescription();
    // Putting the default font in place changes the document's formats. It must leave no trace as
    // an edit: not modified, nothing to apply and no undo step.
    QVERIFY(!host.editor->document()->isModified());
    QVERIFY(!host.apply->isEnabled());
    QCOMPARE(host.editor->document()->availableUndoSteps(), 0);

    RichTextView *view = host.editor->view(RichTextEditor::Page::Description);
    QTest::keyClick(view, Qt::Key_Q);
    QTextCursor typed(host.editor->document());
    // The caret starts at 0, so the typed letter is the first character, and a cursor at 1 reads
    // the format of the character before it.
    typed.setPosition(1);
    const QTextCharFormat format = typed.charFormat();
    // Compared with the flag and not just verified, so the row with text also fails if the default
    // font is used there.
    QCOMPARE(format.fontFamilies().toStringList().value(0) == QLatin1String("Arial"), takesDefault);
    QCOMPARE(format.fontPointSize() == 12 && format.fontWeight() == QFont::Bold, takesDefault);
    if (!takesDefault)
        QCOMPARE(format.fontFamilies(), RichText::standardTextStyle(RichText::NormalText).fontFamilies());
    QVERIFY(host.apply->isEnabled());
}

void TestRichTextEditor::keys()
{
    TestHost host(&m_options);
    host.showRecord({});
    QVERIFY(QTest::qWaitForWindowActive(&host));
    RichTextView *general = host.editor->view(RichTextEditor::Page::General);

    // Enter is a new paragraph, never OK.
    general->setFocus();
    QTest::keyClicks(general, QStringLiteral("one"));
    QTest::keyClick(general, Qt::Key_Return);
    // Return made a second paragraph, and the counter of saves shows that the window's default
    // button did not get the key as well.
    QCOMPARE(host.editor->document()->blockCount(), 2);
    QCOMPARE(host.saves, 0);
    // The size box has its own use for Enter, like the views. The title field has none, so there
    // the key goes on to the window.
    QVERIFY(host.editor->ownsEnter(general));
    QVERIFY(host.editor->ownsEnter(host.editor->fullToolbar()->fontSizeBox()));
    QVERIFY(!host.editor->ownsEnter(host.title));
    // Tab types a tab.
    QTest::keyClick(general, Qt::Key_Tab);
    QVERIFY(general->hasFocus());
    QVERIFY(general->toPlainText().endsWith(QLatin1Char('\t')));

    // Tab is taken as text inside a view, so Shift+Tab and Ctrl+Tab are the keys that lead out of
    // it, backwards and forwards.
    QTest::keyClick(general, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(host.recurrence->hasFocus());
    QVERIFY(!host.editor->richTextFocused());

    general->setFocus();
    QTest::keyClick(general, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(host.ok->hasFocus());

    host.showDescription();
    RichTextView *description = host.editor->view(RichTextEditor::Page::Description);
    QVERIFY(description->hasFocus());
    QTest::keyClick(description, Qt::Key_Backtab, Qt::ShiftModifier);
    // Backwards from the description is the toolbar's font name box, whereas from the general page
    // it was the recurrence field.
    QVERIFY(host.editor->fullToolbar()->fontNameBox()->hasFocus());
    description->setFocus();
    QTest::keyClick(description, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(host.ok->hasFocus());

    // Outside the views Enter is OK.
    host.title->setFocus();
    QTest::keyClick(host.title, Qt::Key_Return);
    QCOMPARE(host.saves, 1);
}

void TestRichTextEditor::oneViewLayouts()
{
    // The contact editor: full toolbar and one view for every page; Shift+Tab to the font-name box.
    TestHost one(&m_options, RichTextEditor::Layout::OnePage);
    QVERIFY(!one.editor->generalPane() && !one.editor->compactToolbar());
    // Code that asks for a page's view gets the same one for both, so it need not know which
    // layout it is in.
    QCOMPARE(one.editor->view(RichTextEditor::Page::General), one.editor->view(RichTextEditor::Page::Description));
    one.showRecord({});
    QVERIFY(QTest::qWaitForWindowActive(&one));
    QCOMPARE(one.editor->page(), RichTextEditor::Page::Description);
    one.showDescription();
    RichTextView *view = one.editor->activeView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(one.editor->fullToolbar()->fontNameBox()->hasFocus());

    // The report window: no pane; the report row and the ruler slot are for the host to place.
    TestHost bare(&m_options, RichTextEditor::Layout::Bare);
    // Without a pane the host places the parts itself, which is why the ruler slot has to exist
    // here.
    QVERIFY(!bare.editor->descriptionPane() && bare.editor->rulerSlot());
    QCOMPARE(bare.editor->fullToolbar()->kind(), RichTextToolbar::Kind::Report);
    QVERIFY(!bare.editor->fullToolbar()->fontNameBox() && !bare.editor->fullToolbar()->button(EditorCommand::Bold));
    bare.editor->load(storedOf([](QTextDocument *d) { RichText::setPlainTextDocument(d, QStringLiteral("report")); }));
    bare.editor->commands()->run(EditorCommand::SelectAll);
    // The command reaches the view through activeView(), even though this window was not shown and
    // no view has the focus.
    QCOMPARE(bare.editor->activeView()->textCursor().selectedText(), QStringLiteral("report"));
}

void TestRichTextEditor::commandsWithoutHandlerAreDisabled()
{
    TestHost host(&m_options);
    host.showRecord({});
    EditorCommands *commands = host.editor->commands();
    EditorMenu *menu = host.editor->contextMenu();
    RichTextToolbar *full = host.editor->fullToolbar();
    // The registry itself: these two lose the handlers the formatting gave them.
    commands->setHandler(EditorCommand::Font, {});
    commands->setHandler(EditorCommand::Bold, {});
    // A command's handler is what enables it, in the menu and on the toolbars alike. Undo and Cut
    // still have theirs and show that the others were not affected.
    QVERIFY(menu->action(EditorCommand::Undo)->isEnabled());
    QVERIFY(full->button(EditorCommand::Cut)->isEnabled());
    QVERIFY(!menu->action(EditorCommand::Font)->isEnabled());
    QVERIFY(!full->button(EditorCommand::Bold)->isEnabled());
    // Here the button on the compact toolbar is checked: one command can have buttons on several
    // toolbars, all governed by the same handler.
    commands->setHandler(EditorCommand::Find, {});
    QVERIFY(!host.editor->compactToolbar()->button(EditorCommand::Find)->isEnabled());

    int bold = 0;
    bool inTable = false;
    commands->setHandler(EditorCommand::Bold, [&] { ++bold; });
    // The third argument is a condition for enabling the command. It holds false at first, so the
    // item is disabled although it has a handler.
    commands->setHandler(EditorCommand::MergeCells, [] {}, [&] { return inTable; });
    QVERIFY(full->button(EditorCommand::Bold)->isEnabled());
    QVERIFY(menu->action(EditorCommand::Bold)->isEnabled());
    QVERIFY(!menu->action(EditorCommand::MergeCells)->isEnabled());
    inTable = true;
    // The condition depends on a variable whose change nobody announces. prepare() evaluates it
    // again, as needed before the menu opens.
    menu->prepare();
    QVERIFY(menu->action(EditorCommand::MergeCells)->isEnabled());

    // The hidden Ctrl+B item fires while a view has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    RichTextView *general = host.editor->view(RichTextEditor::Page::General);
    general->setFocus();
    QTest::keyClick(general, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(bold, 1);
    // The count goes from 1 to 2: the shortcut and the button run the same handler, and each press
    // runs it once.
    QTest::mouseClick(full->button(EditorCommand::Bold), Qt::LeftButton);
    QCOMPARE(bold, 2);

    // Read-only: the changing commands do nothing.
    general->setPlainText(QStringLiteral("fixed"));
    general->setReadOnly(true);
    // Everything is selected so that Cut has something it could remove; with an empty selection
    // the check would pass in any case.
    general->selectAll();
    commands->run(EditorCommand::Cut);
    commands->run(EditorCommand::Undo);
    QCOMPARE(general->toPlainText(), QStringLiteral("fixed"));
}

namespace {
// Opens the menu, highlights the given item and returns a picture of it. A null image means that
// the menu was not shown in time, and a null action means no highlight. The menu stays open, so
// the caller has to hide it.
QImage renderMenu(QMenu *menu, QAction *active)
{
    menu->popup(QPoint(20, 20));
    if (!QTest::qWaitForWindowExposed(menu))
        return {};
    menu->setActiveAction(active);
    QImage image = menu->grab().toImage();
    image.setDevicePixelRatio(1);
    return image;
}
} // namespace

void TestRichTextEditor::menuLook()
{
    TestHost host(&m_options);
    host.showRecord({});
    EditorMenu *menu = host.editor->contextMenu();
    menu->prepare();

    // The top level: a separator 8 pixels high with its grey line at Top+4 across the strip.
    const QImage top = renderMenu(menu, menu->action(EditorCommand::Undo));
    QVERIFY(!top.isNull());
    const QList<QAction *> items = menu->actions();
    QAction *separator = items.at(1);
    QVERIFY(separator->isSeparator());
    const QRect sep = menu->actionGeometry(separator);
    QCOMPARE(sep.height(), MenuStyle::SeparatorHeight);
    for (int x : {sep.left(), sep.left() + 10, sep.left() + 40, sep.right()})
        QCOMPARE(top.pixel(x, sep.top() + 4), MenuStyle::Line);
    // Two pixels down is above the line, so the background there must still be that of the strip.
    QCOMPARE(top.pixel(sep.left() + 5, sep.top() + 2), MenuStyle::Strip);
    const QRect undo = menu->actionGeometry(menu->action(EditorCommand::Undo));
    QCOMPARE(undo.height(), MenuStyle::ItemHeight);
    // The corner pixel belongs to the frame and the one diagonally inside it to the fill, which
    // fixes the frame's thickness at one pixel.
    QCOMPARE(top.pixel(undo.topLeft()), MenuStyle::SelectionFrame);
    QCOMPARE(top.pixel(undo.topLeft() + QPoint(1, 1)), MenuStyle::SelectionFill);
    const QRect cut = menu->actionGeometry(menu->action(EditorCommand::Cut));
    // The strip takes up columns 0 to 21 of an item and the caption's background begins at column
    // 22. Cut is not highlighted, so nothing covers the boundary.
    QCOMPARE(top.pixel(cut.left() + 21, cut.top()), MenuStyle::Strip);
    QCOMPARE(top.pixel(cut.left() + 22, cut.top()), MenuStyle::ItemBackground);
    menu->hide();

    // The table's Insert submenu, "Row" disabled and highlighted: silver caption, picture in colour.
    QMenu *insert = menu->submenuOf(EditorCommand::InsertRow);
    QAction *row = menu->action(EditorCommand::InsertRow);
    QVERIFY(!row->isEnabled());
    const QImage image = renderMenu(insert, row);
    const QRect r = insert->actionGeometry(row);
    QCOMPARE(image.pixel(r.topLeft()), MenuStyle::SelectionFrame);
    QCOMPARE(image.pixel(r.bottomRight()), MenuStyle::SelectionFrame);
    // Found by scanning, since the exact pixels of letters depend on the font. The caption's area
    // starts 30 pixels in and the picture's area is columns 1 to 20, both inside the frame. A grey
    // value below 60 counts as black, even from smoothed edges of letters.
    bool silver = false, black = false, blue = false;
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        for (int x = r.left() + 30; x < r.right() - 5; ++x) {
            const QColor c = image.pixelColor(x, y);
            silver |= c.rgb() == MenuStyle::DisabledText;
            black |= qGray(c.rgb()) < 60;
        }
        for (int x = r.left() + 1; x < r.left() + 21; ++x) {
            const QColor c = image.pixelColor(x, y);
            blue |= c.blue() > 150 && c.red() < 100;
        }
    }
    QVERIFY(silver);
    QVERIFY(!black);
    QVERIFY(blue);
    // Another disabled item outside the table keeps a black caption.
    const QRect column = insert->actionGeometry(menu->action(EditorCommand::InsertColumn));
    QCOMPARE(image.pixel(column.left() + 3, column.top() + 1), MenuStyle::Strip);
    insert->hide();

    // "Automatic spell-checking" shows its tick only while checked.
    QAction *automatic = menu->action(EditorCommand::AutomaticSpellCheck);
    QMenu *spelling = menu->submenuOf(EditorCommand::AutomaticSpellCheck);
    // Renders the submenu again on each call and looks at a square of 20 by 20 pixels, 2 pixels in
    // from the item's corner. Any pixel that is not the strip's colour counts as the tick.
    auto tickShown = [&] {
        const QImage shot = renderMenu(spelling, nullptr);
        spelling->hide();
        const QRect a = spelling->actionGeometry(automatic);
        for (int y = a.top() + 2; y < a.top() + 22; ++y)
            for (int x = a.left() + 2; x < a.left() + 22; ++x)
                if (shot.pixel(x, y) != MenuStyle::Strip)
                    return true;
        return false;
    };
    QVERIFY(!tickShown());
    automatic->setChecked(true);
    QVERIFY(tickShown());

    // The ruler's menu has the narrow look.
    EditorMenu *ruler = host.editor->rulerMenu();
    const QImage narrow = renderMenu(ruler, nullptr);
    const QRect left = ruler->actionGeometry(ruler->action(EditorCommand::RulerTabLeft));
    QCOMPARE(left.height(), MenuStyle::IconlessItemHeight);
    // In the context menu this place would be in the strip. Here the item background reaches to
    // the left edge.
    QCOMPARE(narrow.pixel(left.left() + 3, left.top() + 3), MenuStyle::ItemBackground);
    ruler->hide();
}

void TestRichTextEditor::menuKeysAndAccessKeys()
{
    TestHost host(&m_options);
    EditorMenu *menu = host.editor->contextMenu();
    menu->prepare();
    // Fixed shortcut texts; none on the date items although their keys fire them.
    QCOMPARE(menu->action(EditorCommand::Undo)->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl+Z"));
    QCOMPARE(menu->action(EditorCommand::Thesaurus)->text().section(QLatin1Char('\t'), 1), QStringLiteral("Shift+F7"));
    QAction *date = menu->action(EditorCommand::InsertDate);
    // The text after the tab is what the menu displays, while the shortcut property is what fires
    // the item. The date item has the second without the first.
    QCOMPARE(date->text().section(QLatin1Char('\t'), 1), QString());
    QCOMPARE(date->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Bold is in the menu for its shortcut only, so the submenu that holds it must not be visible.
    QVERIFY(!menu->action(EditorCommand::Bold)->parentWidget() || !static_cast<QMenu *>(menu->submenuOf(EditorCommand::Bold))->menuAction()->isVisible());
    QCOMPARE(menu->submenuOf(EditorCommand::CellAlignTop)->menuAction()->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')),
             QStringLiteral("Vertical Alignment"));

    // Access keys differ within every level.
    std::function<void(QMenu *)> check = [&](QMenu *level) {
        QSet<QChar> keys;
        for (QAction *a : level->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString caption = a->text().section(QLatin1Char('\t'), 0, 0);
            const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
            QVERIFY2(!mnemonic.isEmpty(), qPrintable(caption));
            // The access key is the letter after the ampersand, in upper case because the keyboard
            // does not tell the cases apart: "&Bold" and "a&bout" would collide on B.
            const QChar key = caption.at(caption.indexOf(QLatin1Char('&')) + 1).toUpper();
            QVERIFY2(!keys.contains(key), qPrintable(caption));
            keys.insert(key);
            if (a->menu())
                check(a->menu());
        }
    };
    check(menu);
    // Index 7 is the C. An ampersand is put in front of it, and the one already in the text is
    // doubled so that the menu shows it as a character.
    QCOMPARE(captionWithAccessKey(QStringLiteral("Fish & Chips"), 7), QStringLiteral("Fish && &Chips"));
}

namespace {
// Knows three keys and answers with an empty string for the others. The key for the Find buttons
// is "Find Button", not the word in the English hint.
class GermanTexts : public TextSource
{
public:
    QString translation(const QString &key) const override
    {
        if (key == QLatin1String("Bold"))
            return QStringLiteral("Fett");
        if (key == QLatin1String("Find Button"))
            return QStringLiteral("Suchen");
        if (key == QLatin1String("Insert"))
            return QStringLiteral("Einfügen");
        return {};
    }
};
} // namespace

void TestRichTextEditor::translatedHints()
{
    TestHost host(&m_options);
    RichTextToolbar *compact = host.editor->compactToolbar();
    RichTextToolbar *full = host.editor->fullToolbar();
    QCOMPARE(full->button(EditorCommand::Bold)->hint(), QStringLiteral("Bold (Ctrl+B)"));
    QCOMPARE(full->button(EditorCommand::Find)->hint(), QStringLiteral("Find (F3)"));
    QCOMPARE(full->button(EditorCommand::Cut)->hint(), QStringLiteral("Cut"));

    GermanTexts german;
    setActiveTextSource(&german);
    host.editor->translateTexts();
    // Cleared as soon as the texts are set, because the source is a local object. The checks below
    // therefore also show that the controls keep their translated texts without it.
    setActiveTextSource(nullptr);
    // Only the word is translated; the shortcut in brackets is added to it unchanged.
    QCOMPARE(full->button(EditorCommand::Bold)->hint(), QStringLiteral("Fett (Ctrl+B)"));
    QCOMPARE(full->button(EditorCommand::Bold)->accessibleName(), QStringLiteral("Fett (Ctrl+B)"));
    QCOMPARE(compact->button(EditorCommand::Find)->hint(), QStringLiteral("Suchen (F3)"));
    QCOMPARE(full->button(EditorCommand::Find)->hint(), compact->button(EditorCommand::Find)->hint());
    // One lookup of "Insert" serves both Insert submenus.
    EditorMenu *menu = host.editor->contextMenu();
    // Preparing the menu with no source active must not turn its captions back into English.
    menu->prepare();
    for (EditorCommand c : {EditorCommand::InsertPicture, EditorCommand::InsertRow})
        QCOMPARE(menu->submenuOf(c)->menuAction()->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')),
                 QStringLiteral("Einfügen"));
}

void TestRichTextEditor::toolbarLayout()
{
    TestHost host(&m_options);
    RichTextToolbar *compact = host.editor->compactToolbar();
    RichTextToolbar *full = host.editor->fullToolbar();
    // Left edges of the buttons. Within a group they are 23 apart, a button of 20 and a gap of 3;
    // a new group starts 30 after the last button, as from 0 to 30 and from 99 to 129.
    const QList<int> compactX{0, 30, 53, 76, 99, 129, 152, 182, 205, 228, 258};
    // Sizes are compared first, since the loop runs over the expected list and would miss
    // additional buttons.
    QCOMPARE(compact->buttonCommands().size(), compactX.size());
    for (int i = 0; i < compactX.size(); ++i)
        QCOMPARE(compact->button(compact->buttonCommands().at(i))->geometry(), QRect(compactX.at(i), 3, 20, 20));
    // Thirteen buttons in the first row and five in the second, 26 pixels lower. The step is 23
    // within a group and 32 to the next one, as from 51 to 83.
    const QList<QPoint> fullAt{{5, 2}, {28, 2}, {51, 2}, {83, 2}, {106, 2}, {129, 2}, {152, 2}, {184, 2}, {207, 2},
                               {239, 2}, {262, 2}, {285, 2}, {317, 2}, {184, 28}, {207, 28}, {230, 28}, {262, 28}, {285, 28}};
    QCOMPARE(full->buttonCommands().size(), fullAt.size());
    for (int i = 0; i < fullAt.size(); ++i)
        QCOMPARE(full->button(full->buttonCommands().at(i))->pos(), fullAt.at(i));
    // The boxes follow each other with gaps of 3: the name box ends at 6 + 119 = 125, the size box
    // runs from 128 to 181, and the second row's buttons begin at 184.
    QCOMPARE(full->fontNameBox()->geometry().x(), 6);
    QCOMPARE(full->fontNameBox()->width(), 119);
    QCOMPARE(full->fontSizeBox()->geometry().x(), 128);
    QCOMPARE(full->fontSizeBox()->width(), 53);
    QCOMPARE(full->fontNameBox()->itemText(0), QStringLiteral("Default"));
    QCOMPARE(full->fontSizeBox()->itemText(0), QStringLiteral("8"));
    QCOMPARE(full->fontSizeBox()->itemText(full->fontSizeBox()->count() - 1), QStringLiteral("72"));
    QCOMPARE(full->palette().color(QPalette::Window), QColor(250, 250, 250));
    // The note editor's compact row sits 3 pixels right.
    EditorCommands commands;
    // The last argument shifts the whole row: Find is at 258 + 3 = 261. The commands are declared
    // before the toolbar so that they outlive it, as it was given their address.
    RichTextToolbar note(RichTextToolbar::Kind::Compact, &commands, nullptr, 3);
    QCOMPARE(note.button(EditorCommand::Find)->pos(), QPoint(261, 3));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestRichTextEditor)
#include "tst_richtexteditor.moc"
