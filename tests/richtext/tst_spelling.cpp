/*
 * Runs a spelling checker, a thesaurus, a word splitter, a marker of misspelt words and a
 * step-by-step check run against fixture dictionaries and in-memory documents. A fresh checker on
 * an empty temporary folder comes before each test, so accepted words and options do not leak from
 * one to the next. The marking tests hand that checker to a highlighter, start it on a document
 * and read the marks back block by block; with long texts the event loop has to turn before the
 * marks are complete. The check run tests build a run from a document and a caret or selection,
 * then alternate next() with one answer until next() gives Kind::None.
 */
#include "../support/filesizelimit.h"
#include "../support/skipunlessci.h"
#include "platform/spellchecker.h"
#include "platform/thesaurus.h"
#include "richtext/richdocument.h"
#include "richtext/spellingcheckrun.h"
#include "richtext/spellinghighlighter.h"
#include "richtext/spellingwords.h"
#include "spellingfixture.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// The word test, the user dictionary, the thesaurus, the words of a paragraph, the live marks and
// the dialog's walk through a document.
class TestSpelling : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void acceptance_data();
    void acceptance();
    void suggestionsKeepEveryOne();
    void userDictionary();
    void userDictionarySkipsBadLines();
    void ignoreAllIsForTheRun();
    void encodedDictionary();
    void missingDictionary();
    void unusableEncodingGoesOn();
    void systemDictionary();
    void thesaurus();
    void words_data();
    void words();
    void marksStayOutOfTheDocument();
    void longTextMarksInSlices();
    void editsBetweenSlicesLeaveNoParagraphUnmarked();
    void remarkAfterAdd();
    void checkRunSmartOrder();
    void checkRunSelectionThenRest();
    void checkRunChangeAllUndoAndRepeats();
    void checkRunIgnoredRepeatIsStillChecked();
    void checkRunRepeatOverACut();

private:
    // Helpers, kept out of the slots section because QtTest runs private slots as tests.
    static QStringList marked(const QTextDocument &doc);
    static QStringList walk(SpellingCheckRun &run);
    // The checker's user dictionary lies inside this folder. Members are destroyed in reverse
    // order, so at the end the checker goes before the folder is removed.
    std::unique_ptr<QTemporaryDir> m_user;
    std::unique_ptr<SpellChecker> m_checker;
};

// QtTest calls this before each test function and again before each data row; a failed QVERIFY
// here keeps that test from running. The new folder is empty, without the "dictionaries" subfolder
// of the path, so the add in userDictionary() succeeds only if the checker creates that folder
// itself.
void TestSpelling::init()
{
    m_user = std::make_unique<QTemporaryDir>();
    m_checker = std::make_unique<SpellChecker>(spellingFixtureFolders(), m_user->filePath(QStringLiteral("dictionaries/user.dic")));
    QVERIFY(m_checker->load(QStringLiteral("test")));
}

// The rows come in pairs where an option matters: the same word with the option one way and then
// the other, so a change of verdict can only come from that option. "teh." and "etc." show the two
// sides of a final period: it does not excuse a wrong word, yet an abbreviation is accepted with
// it. The last row has 101 letters, one over the length up to which words are judged.
void TestSpelling::acceptance_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("ignoreCapitals");
    QTest::addColumn<bool>("ignoreDigits");
    QTest::addColumn<bool>("twoCapitals");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("correct") << "cat" << false << false << true << true;
    QTest::newRow("capitalised") << "Cat" << false << false << true << true;
    QTest::newRow("wrong") << "teh" << false << false << true << false;
    QTest::newRow("wrong before a period") << "teh." << false << false << true << false;
    QTest::newRow("abbreviation") << "etc." << false << false << true << true;
    QTest::newRow("capitals checked") << "WXYZ" << false << false << true << false;
    QTest::newRow("capitals ignored") << "WXYZ" << true << false << true << true;
    QTest::newRow("digits checked") << "abc123" << false << false << true << false;
    QTest::newRow("digits ignored") << "abc123" << false << true << true << true;
    QTest::newRow("two capitals reported") << "THe" << false << false << true << false;
    QTest::newRow("two capitals passed") << "THe" << false << false << false << true;
    QTest::newRow("over 100 never marked") << QString(101, QLatin1Char('q')) << false << false << true << true;
}

void TestSpelling::acceptance()
{
    QFETCH(QString, word);
    SpellingOptions options;
    QFETCH(bool, ignoreCapitals);
    QFETCH(bool, ignoreDigits);
    QFETCH(bool, twoCapitals);
    options.ignoreCapitals = ignoreCapitals;
    options.ignoreDigits = ignoreDigits;
    options.correctTwoCapitals = twoCapitals;
    m_checker->setOptions(options);
    QTEST(m_checker->isAcceptable(word), "acceptable");
}

void TestSpelling::suggestionsKeepEveryOne()
{
    // "zat" is one letter away from many short words, so a cap on the number of suggestions would
    // show here. The set comparison then fails if a suggestion comes twice.
    const QStringList many = m_checker->suggest(QStringLiteral("zat"));
    QVERIFY2(many.size() >= 12, qPrintable(many.join(u',')));
    QCOMPARE(many.size(), QSet<QString>(many.begin(), many.end()).size());
    QVERIFY(m_checker->suggest(QStringLiteral("ATnT")).contains(QStringLiteral("AT&T")));
    QCOMPARE(m_checker->suggest(QStringLiteral("THe")).value(0), QStringLiteral("The"));
    QVERIFY(m_checker->suggest(QStringLiteral("qqqqxxxxjjjj")).isEmpty());
}

void TestSpelling::userDictionary()
{
    // The spy has to exist before the add, as it records only signals sent after it was made.
    QSignalSpy accepted(m_checker.get(), &SpellChecker::wordAccepted);
    QVERIFY(m_checker->addToDictionary(QStringLiteral("teh")));
    QCOMPARE(accepted.size(), 1);
    QVERIFY(m_checker->isAcceptable(QStringLiteral("teh")));
    QVERIFY(m_checker->isAcceptable(QStringLiteral("teh.")));
    const QString path = m_user->filePath(QStringLiteral("dictionaries/user.dic"));
    // The user's words are private: the owner can read and write the file, and group and others
    // can do neither.
    QVERIFY(QFile::permissions(path).testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(!(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    QVERIFY(m_checker->addToDictionary(QStringLiteral("naïve")));
    // Not one word: never written, so the file stays one word a line.
    QVERIFY(!m_checker->addToDictionary(QStringLiteral("two\nlines")));
    // A disk that fills up within a word: the file keeps its old end.
    {
        // At this point the file holds "teh\n" (4 bytes) and "naïve\n" (7 bytes, as ï takes two in
        // UTF-8), 11 in all. The limit is then 14, while "overflow\n" needs 9 more bytes, so the
        // write breaks off after 3. The block confines the limit object to this one add.
        FileSizeLimit nearlyFull(QFileInfo(path).size() + 3);
        QVERIFY(nearlyFull.isSet());
        QVERIFY(!m_checker->addToDictionary(QStringLiteral("overflow")));
    }

    // A second checker on the same path knows only what reached the disk, not what the first one
    // holds in memory.
    SpellChecker next(spellingFixtureFolders(), path);
    QVERIFY(next.load(QStringLiteral("test")));
    QVERIFY(next.isAcceptable(QStringLiteral("teh")));
    QVERIFY(next.isAcceptable(QStringLiteral("naïve")));
    QVERIFY(!next.isAcceptable(QStringLiteral("lines")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The exact bytes prove that neither the refused two-line word nor the first letters of
    // "overflow" were left behind.
    QCOMPARE(file.readAll(), QStringLiteral("teh\nnaïve\n").toUtf8());
}

void TestSpelling::userDictionarySkipsBadLines()
{
    const QString path = m_user->filePath(QStringLiteral("user.dic"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The literal is split after \xfe because b, a and d are hex digits and would be read as part
    // of the escape. The four lines are a word with a Windows line end, one that is not valid
    // UTF-8, one of 101 letters, and a last word without a line end; the first and last must
    // survive their bad neighbours.
    file.write("good\r\n\xff\xfe" "bad\n" + QByteArray(101, 'x') + "\nfine");
    file.close();
    SpellChecker checker(spellingFixtureFolders(), path);
    QVERIFY(checker.load(QStringLiteral("test")));
    QVERIFY(checker.isAcceptable(QStringLiteral("good")));
    QVERIFY(checker.isAcceptable(QStringLiteral("fine")));
    QVERIFY(!checker.isAcceptable(QStringLiteral("bad")));
    // Asking for all 101 letters would prove nothing, since words over 100 letters are accepted
    // anyway. A shorter run of x is judged normally and shows that no such cut of the long line
    // was taken in.
    QVERIFY(!checker.isAcceptable(QString(99, QLatin1Char('x'))));
}

void TestSpelling::ignoreAllIsForTheRun()
{
    // Ignoring lives in the checker's memory: no user file appears, and a second checker on the
    // same path reports the word again.
    m_checker->ignoreAll(QStringLiteral("teh"));
    QVERIFY(m_checker->isAcceptable(QStringLiteral("teh")));
    QVERIFY(!QFile::exists(m_user->filePath(QStringLiteral("dictionaries/user.dic"))));
    SpellChecker next(spellingFixtureFolders(), m_user->filePath(QStringLiteral("dictionaries/user.dic")));
    QVERIFY(next.load(QStringLiteral("test")));
    QVERIFY(!next.isAcceptable(QStringLiteral("teh")));
}

void TestSpelling::encodedDictionary()
{
    SpellChecker latin(spellingFixtureFolders(), m_user->filePath(QStringLiteral("user.dic")));
    QVERIFY(latin.load(QStringLiteral("latin")));
    // Accepting "café" while refusing "cafe" shows that the accented letter survives the
    // conversion to the dictionary's encoding; the suggestion below shows the way back.
    QVERIFY(latin.isAcceptable(QStringLiteral("café")));
    QVERIFY(!latin.isAcceptable(QStringLiteral("cafe")));
    QVERIFY(latin.suggest(QStringLiteral("cafe")).contains(QStringLiteral("café")));
    // A word the dictionary's encoding cannot hold is never reported.
    QVERIFY(latin.isAcceptable(QStringLiteral("Ωμέγα")));
}

void TestSpelling::missingDictionary()
{
    SpellChecker checker(spellingFixtureFolders(), m_user->filePath(QStringLiteral("user.dic")));
    QVERIFY(!checker.load(QStringLiteral("nosuch")));
    // A dictionary is asked for by its bare name; one that carries a path is refused.
    QVERIFY(!checker.load(QStringLiteral("../spelling/test")));
    QVERIFY(!checker.isLoaded());
    // Without a dictionary each word would look wrong, so the checker accepts instead of
    // reporting, and has nothing to suggest.
    QVERIFY(checker.isAcceptable(QStringLiteral("teh")));
    QVERIFY(checker.suggest(QStringLiteral("teh")).isEmpty());
    QCOMPARE(SpellChecker::availableDictionaries(spellingFixtureFolders()),
             (QStringList{QStringLiteral("latin"), QStringLiteral("test")}));
}

void TestSpelling::unusableEncodingGoesOn()
{
    // The first folder's dictionary names an encoding nothing converts to; the next folder's
    // dictionary of the same name is taken.
    QTemporaryDir first, second;
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Both folders offer "xx", and the order of the list given to the checker decides which is
    // tried first. The unusable one must not end the search.
    write(first.filePath(QStringLiteral("xx.aff")), "SET X-NO-SUCH-ENCODING\n");
    write(first.filePath(QStringLiteral("xx.dic")), "1\nzat\n");
    QVERIFY(QFile::copy(spellingFixtureFolder() + QStringLiteral("/test.aff"), second.filePath(QStringLiteral("xx.aff"))));
    QVERIFY(QFile::copy(spellingFixtureFolder() + QStringLiteral("/test.dic"), second.filePath(QStringLiteral("xx.dic"))));
    SpellChecker checker({first.path(), second.path()}, m_user->filePath(QStringLiteral("user.dic")));
    QVERIFY(checker.load(QStringLiteral("xx")));
    // A checker with no dictionary accepts "teh", as missingDictionary() shows, so the refusal
    // here means that one is really in use.
    QVERIFY(!checker.isAcceptable(QStringLiteral("teh")));
}

void TestSpelling::systemDictionary()
{
    SpellChecker checker({QStringLiteral("/usr/share/hunspell")}, m_user->filePath(QStringLiteral("user.dic")));
    if (!checker.load(QStringLiteral("en_US")))
        SKIP_UNLESS_CI("The system's en_US dictionary (hunspell-en-us) is not installed");
    QVERIFY(!checker.isAcceptable(QStringLiteral("teh")));
    // The apostrophe is the typographic U+2019, not the ASCII one, and must not make the word
    // wrong.
    QVERIFY(checker.isAcceptable(QStringLiteral("don’t")));
    QVERIFY(checker.suggest(QStringLiteral("teh")).contains(QStringLiteral("the")));
}

void TestSpelling::thesaurus()
{
    Thesaurus thesaurus(spellingFixtureFolders());
    QVERIFY(thesaurus.load(QStringLiteral("test")));
    // Looked up with a capital, as a word at the start of a sentence would be.
    const QList<ThesaurusMeaning> happy = thesaurus.lookup(QStringLiteral("Happy"));
    QCOMPARE(happy.size(), 2);
    QCOMPARE(happy.at(0).partOfSpeech, QStringLiteral("(adj)"));
    QCOMPARE(happy.at(0).synonyms, (QStringList{QStringLiteral("glad"), QStringLiteral("content"), QStringLiteral("cheerful")}));
    QCOMPARE(happy.at(1).caption(), QStringLiteral("(adj) felicitous"));
    QVERIFY(thesaurus.lookup(QStringLiteral("dog")).isEmpty());
    // The file repeats synonyms and a whole meaning: each is listed once.
    const QList<ThesaurusMeaning> normal = thesaurus.lookup(QStringLiteral("normal"));
    QCOMPARE(normal.size(), 1);
    QCOMPARE(normal.at(0).synonyms, (QStringList{QStringLiteral("average"), QStringLiteral("mean"), QStringLiteral("typical")}));
    Thesaurus missing(spellingFixtureFolders());
    QVERIFY(!missing.load(QStringLiteral("nosuch")));
    QVERIFY(missing.lookup(QStringLiteral("cat")).isEmpty());
}

// Each row lists the pieces handed to the word test, in text order. A final period stays on the
// word ("sat.", "R&D."), since only with it can an abbreviation such as "etc." be recognised;
// commas, colons and brackets are dropped. Addresses vanish whole, so the "teh" at the end of one
// is not reported. "a@b" has no dot after the @ and falls apart into two words, and an ampersand
// joins letters only when no space stands around it.
void TestSpelling::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("plain") << "The cat sat." << QStringList{"The", "cat", "sat."};
    QTest::newRow("numbers are not words") << "on 3.5 and 2024" << QStringList{"on", "and"};
    QTest::newRow("web addresses") << "see www.exmple.com or http://x.org/teh, or (https://a.b/c)." << QStringList{"see", "or", "or"};
    QTest::newRow("mail addresses") << "mail me at: someone@exmple.org." << QStringList{"mail", "me", "at"};
    QTest::newRow("not an address") << "teh@ and a@b" << QStringList{"teh", "and", "a", "b"};
    QTest::newRow("apostrophe") << "don't" << QStringList{"don't"};
    QTest::newRow("ampersand names") << "AT&T and R&D. a & b" << QStringList{"AT&T", "and", "R&D.", "a", "b"};
}

void TestSpelling::words()
{
    QFETCH(QString, text);
    QStringList checked;
    for (const SpellingWord &word : spellingWords(text))
        checked.append(word.checked);
    QTEST(checked, "checked");
}

// Gives the text under each mark, in document order. A mark's start counts from its own block, so
// it is applied to the block's text and not to the document's.
QStringList TestSpelling::marked(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (const SpellingHighlighter::Mark &mark : SpellingHighlighter::marksOf(block))
            out.append(block.text().mid(mark.start, mark.length));
    return out;
}

void TestSpelling::marksStayOutOfTheDocument()
{
    QTextDocument doc;
    doc.documentLayout(); // as in a view: changes are reported
    doc.setPlainText(QStringLiteral("teh cat\nsee www.exmple.com, teh hat"));
    doc.setModified(false);
    // The HTML and the undo count are taken before the marks start, to be compared afterwards:
    // marking must alter neither the content nor the undo history.
    const QString html = doc.toHtml();
    const int undo = doc.availableUndoSteps();
    SpellingHighlighter marks(*m_checker);
    marks.start(&doc);
    QCOMPARE(marked(doc), (QStringList{"teh", "teh"}));
    int start = 0, length = 0;
    // Position 2 lies within the first "teh" (0 to 3), position 5 within "cat" (4 to 7). Unlike a
    // mark's own start, the positions taken and given here count from the beginning of the
    // document.
    QVERIFY(marks.markedWordAt(2, &start, &length));
    QCOMPARE(start, 0);
    QCOMPARE(length, 3);
    QVERIFY(!marks.markedWordAt(5, &start, &length));
    QCOMPARE(doc.toHtml(), html);
    QCOMPARE(doc.availableUndoSteps(), undo);
    QVERIFY(!doc.isModified());
    // Nor in the layout: no paragraph lays itself out again for its marks.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        QVERIFY(block.layout()->formats().isEmpty());
    // An edit in one paragraph leaves the marks of the others where they were.
    QTextCursor(doc.findBlockByNumber(1)).insertText(QStringLiteral("a "));
    QCOMPARE(marked(doc), (QStringList{"teh", "teh"}));
    const QTextBlock edited = doc.findBlockByNumber(1);
    QVERIFY(marks.markedWordAt(edited.position() + edited.text().indexOf(QStringLiteral("teh")) + 1, &start, &length));
    // A block separator counts as one position and is one newline in the plain text, so document
    // positions can index that text directly.
    QCOMPARE(doc.toPlainText().mid(start, length), QStringLiteral("teh"));
    marks.stop();
    QVERIFY(marked(doc).isEmpty());
    QVERIFY(!marks.markedWordAt(2, &start, &length));
}

void TestSpelling::longTextMarksInSlices()
{
    // A long pasted text: what is shown first is marked at once, the rest in slices that let
    // input through; in the end every paragraph has its marks, and nothing counts as an edit.
    QStringList lines;
    // Each line yields exactly one mark: "teh" is wrong, "cat" is right and the number is not a
    // word. The marks can therefore be counted against the lines.
    for (int i = 0; i < 5000; ++i)
        lines << QStringLiteral("teh cat %1").arg(i);
    QTextDocument doc;
    doc.documentLayout(); // as in a view: changes are reported to the layout
    doc.setPlainText(lines.join(QLatin1Char('\n')));
    doc.setModified(false);
    const int undo = doc.availableUndoSteps();
    SpellingHighlighter marks(*m_checker);
    // Paragraph 4000 is far from the start, so work going simply from top to bottom would not
    // reach it first.
    const int shown = doc.findBlockByNumber(4000).position();
    marks.setShownPosition([shown] { return shown; });
    marks.start(&doc);
    // No events have been processed since start(), so this mark can only come from start() itself.
    QCOMPARE(SpellingHighlighter::marksOf(doc.findBlockByNumber(4000)).size(), 1);
    // The waiting macro keeps the event loop turning, which the remaining slices need in order to
    // run.
    QTRY_VERIFY_WITH_TIMEOUT(!marks.hasPendingMarks(), 60000);
    QCOMPARE(marked(doc).size(), 5000);
    QVERIFY(!doc.isModified());
    QCOMPARE(doc.availableUndoSteps(), undo);
    // A later edit marks its paragraph at once.
    QTextCursor(doc.findBlockByNumber(10)).insertText(QStringLiteral("qqqqxxxxjjjj "));
    // The inserted nonsense word and the old "teh", found without waiting for events.
    QCOMPARE(SpellingHighlighter::marksOf(doc.findBlockByNumber(10)).size(), 2);
    marks.stop();
    QVERIFY(marked(doc).isEmpty());
}

void TestSpelling::editsBetweenSlicesLeaveNoParagraphUnmarked()
{
    // Slices go on where the last one stopped; an edit between them (the place gone, paragraphs
    // before it waiting again) or a scroll must not leave a paragraph without its marks.
    QStringList lines;
    // Enough paragraphs that one round of events cannot finish them; the checks of
    // hasPendingMarks() below fail if it does, as the edits would then no longer fall between
    // slices.
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("teh cat %1").arg(i);
    QTextDocument doc;
    doc.documentLayout();
    doc.setPlainText(lines.join(QLatin1Char('\n')));
    SpellingHighlighter marks(*m_checker);
    int shown = doc.findBlockByNumber(15000).position();
    // Captured by reference, so that assigning to shown later acts as a scroll.
    marks.setShownPosition([&shown] { return shown; });
    marks.start(&doc);
    QCoreApplication::processEvents();
    QVERIFY(marks.hasPendingMarks());
    // The shown paragraph edited: it waits again, behind the place the slices had come to.
    QTextCursor word(doc.findBlockByNumber(15000));
    // Skips "teh " (4) and selects "cat" (3). Only the format changes, not the text, yet the
    // paragraph must end with its one mark.
    word.setPosition(word.position() + 4);
    word.setPosition(word.position() + 3, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    word.mergeCharFormat(bold);
    QTRY_VERIFY_WITH_TIMEOUT(!marks.hasPendingMarks(), 60000);
    QCOMPARE(SpellingHighlighter::marksOf(doc.findBlockByNumber(15000)).size(), 1);
    // Paragraphs go, the place the slices had come to among them; new ones come.
    QTextCursor cut(doc.findBlockByNumber(100));
    // From the start of paragraph 100 to the start of 14000 is 13,900 paragraphs, replaced by
    // 40,000, so the document grows from 100,000 to 126,100. The text ends in a newline, which
    // leaves the old paragraph 14000 whole behind it.
    cut.setPosition(doc.findBlockByNumber(14000).position(), QTextCursor::KeepAnchor);
    cut.insertText(QStringLiteral("teh cat\n").repeated(40000));
    QCoreApplication::processEvents();
    QVERIFY(marks.hasPendingMarks());
    // Moving without KeepAnchor drops the old selection; the next call then selects 3,000
    // paragraphs, which shrink to two.
    cut.setPosition(doc.findBlockByNumber(2000).position());
    cut.setPosition(doc.findBlockByNumber(5000).position(), QTextCursor::KeepAnchor);
    cut.insertText(QStringLiteral("teh cat\nteh cat\n"));
    // The view jumps up, slices run, then an edit and a jump down follow with no events between
    // them, so the highlighter meets both at once.
    shown = doc.findBlockByNumber(50).position();
    QCoreApplication::processEvents();
    QTextCursor(doc.findBlockByNumber(3000)).insertText(QStringLiteral("teh cat\n"));
    shown = doc.findBlockByNumber(4000).position();
    QTRY_VERIFY_WITH_TIMEOUT(!marks.hasPendingMarks(), 60000);
    // Old and new paragraphs alike begin with "teh cat", so each must carry exactly one mark, at 0
    // and 3 long. This catches doubled and shifted marks as well as missing ones.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        QCOMPARE(SpellingHighlighter::marksOf(block), (QList<SpellingHighlighter::Mark>{{0, 3}}));
}

void TestSpelling::remarkAfterAdd()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh one\nno\nteh teh"));
    SpellingHighlighter marks(*m_checker);
    marks.start(&doc);
    // "one" and "no" are not in the fixture dictionary. They serve as marks that must outlive the
    // accepted word, one beside a "teh" and one in a paragraph without it.
    QCOMPARE(marked(doc), (QStringList{"teh", "one", "no", "teh", "teh"}));
    m_checker->addToDictionary(QStringLiteral("teh"));
    marks.remarkWord(QStringLiteral("teh"));
    QCOMPARE(marked(doc), (QStringList{"one", "no"}));
}

// Ignores each proposal and returns their texts in the order offered. It ends at Kind::None, which
// also comes at the end of a checked selection, so callers look at restPending() to tell the two
// apart.
QStringList TestSpelling::walk(SpellingCheckRun &run)
{
    QStringList seen;
    for (auto p = run.next(); p.kind != SpellingCheckRun::Kind::None; p = run.next()) {
        seen.append(p.text);
        run.ignore();
    }
    return seen;
}

void TestSpelling::checkRunSmartOrder()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("aaa bbb\nccc ddd"));
    QTextCursor caret(&doc);
    caret.setPosition(5); // inside "bbb": the word is checked whole, in the first leg
    SpellingCheckRun run(&doc, *m_checker, caret);
    // The run goes from the caret's word to the end and then wraps round to the beginning. "bbb"
    // came in the first leg and is not offered again when the second reaches it.
    QCOMPARE(walk(run), (QStringList{"bbb", "ccc", "ddd", "aaa"}));
    QVERIFY(!run.restPending());
    QCOMPARE(run.originalCaret().position(), 5);
}

void TestSpelling::checkRunSelectionThenRest()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("aaa bbb ccc ddd"));
    QTextCursor caret(&doc);
    caret.setPosition(4);
    // Selects 4 to 11, "bbb ccc". The run stops at its end and waits; after continueWithRest() the
    // same run goes on behind the selection and then wraps to what lies before it.
    caret.setPosition(11, QTextCursor::KeepAnchor);
    SpellingCheckRun run(&doc, *m_checker, caret);
    QCOMPARE(walk(run), (QStringList{"bbb", "ccc"}));
    QVERIFY(run.restPending());
    run.continueWithRest();
    QCOMPARE(walk(run), (QStringList{"ddd", "aaa"}));
}

void TestSpelling::checkRunChangeAllUndoAndRepeats()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh cat the the mat teh\nteh"));
    QTextCursor caret(&doc);
    // The caret stands before the first "the" (8 to 11), so the first proposal is its repeat at
    // 12, and the "teh" at 0 is left for after the wrap.
    caret.setPosition(8);
    SpellingCheckRun run(&doc, *m_checker, caret);
    auto p = run.next();
    QCOMPARE(p.kind, SpellingCheckRun::Kind::Repeated);
    QCOMPARE(p.word.selectionStart(), 12);
    run.deleteRepeated();
    QCOMPARE(doc.toPlainText(), QStringLiteral("teh cat the mat teh\nteh"));
    p = run.next();
    QCOMPARE(p.text, QStringLiteral("teh"));
    // Deleting the repeat took a space along with it, 4 characters, so the "teh" that was at 20 is
    // now at 16.
    QCOMPARE(p.word.selectionStart(), 16);
    run.changeAll(QStringLiteral("the"));
    // The rule changes the next one as the check meets it; the one before the caret too.
    QCOMPARE(run.next().kind, SpellingCheckRun::Kind::None);
    QCOMPARE(doc.toPlainText(), QStringLiteral("the cat the mat the\nthe"));
    // Takes back the answer given at 16 but not the changes the rule made on its own afterwards,
    // at 20 and at 0. The word at 16 is then offered again and not silently changed by the rule,
    // so another answer can be given.
    QVERIFY(run.undo());
    QCOMPARE(doc.toPlainText(), QStringLiteral("the cat the mat teh\nthe"));
    QCOMPARE(run.next().word.selectionStart(), 16);
    run.change(QStringLiteral("hat"));
    QCOMPARE(run.next().kind, SpellingCheckRun::Kind::None);
    QCOMPARE(doc.toPlainText(), QStringLiteral("the cat the mat hat\nthe"));
    // The caret stayed before the edits.
    QCOMPARE(run.originalCaret().position(), 8);
}

// A repeat that is ignored is still a word of its own: the Change All rules and the dictionary
// see it next.
void TestSpelling::checkRunIgnoredRepeatIsStillChecked()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh cat Teh teh zzz zzz the the"));
    SpellingCheckRun run(&doc, *m_checker, QTextCursor(&doc));
    auto p = run.next();
    QCOMPARE(p.text, QStringLiteral("teh"));
    run.changeAll(QStringLiteral("the"));
    p = run.next();
    // The rule for "teh" matches case exactly, so "Teh" at 8 is still offered.
    QCOMPARE(p.kind, SpellingCheckRun::Kind::Misspelled);
    QCOMPARE(p.text, QStringLiteral("Teh"));
    run.ignore();
    p = run.next();
    // Repeats are compared without regard to case, so "teh" at 12 repeats "Teh". The repeat is
    // offered before the rule gets to change the word.
    QCOMPARE(p.kind, SpellingCheckRun::Kind::Repeated);
    QCOMPARE(p.word.selectionStart(), 12);
    run.ignore(); // the rule then changes it
    QStringList seen;
    for (p = run.next(); p.kind != SpellingCheckRun::Kind::None; p = run.next()) {
        seen << (p.kind == SpellingCheckRun::Kind::Repeated ? QStringLiteral("repeated ") : QString()) + p.text;
        run.ignore();
    }
    // An ignored misspelt repeat is offered as misspelt; a correct one is passed.
    QCOMPARE(seen, (QStringList{"zzz", "repeated zzz", "zzz", "repeated the"}));
    QCOMPARE(doc.toPlainText(), QStringLiteral("the cat Teh the zzz zzz the the"));
}

// The pieces of a long paragraph are one paragraph: a word repeated over a cut is a repeat.
void TestSpelling::checkRunRepeatOverACut()
{
    QString text;
    // Whole groups of 8 characters are added until the piece length is reached or passed: a length
    // of 100, say, would give 104. The first part ends in "mat " and the second begins with "mat",
    // which puts the only repeat right at the cut.
    while (text.size() < RichText::PieceLength)
        text += QStringLiteral("cat mat ");
    const qsizetype second = text.size();
    while (text.size() < 2 * RichText::PieceLength)
        text += QStringLiteral("mat cat ");
    QTextDocument doc;
    RichText::setPlainTextDocument(&doc, text);
    const QTextBlock piece = doc.firstBlock().next();
    QVERIFY(RichText::continuesParagraph(piece));
    // The block separator takes one position, so the second piece starts one past the length of
    // the first: 105 in the same example.
    QCOMPARE(piece.position(), int(second) + 1);
    SpellingCheckRun run(&doc, *m_checker, QTextCursor(&doc));
    // The first proposal is already the one at the cut, so nothing in the long first piece was
    // reported.
    const auto p = run.next();
    QCOMPARE(p.kind, SpellingCheckRun::Kind::Repeated);
    QCOMPARE(p.text, QStringLiteral("mat"));
    QCOMPARE(p.word.selectionStart(), piece.position());
}

// Supplies main(), which runs the slots in the order they are declared. The include after it is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
