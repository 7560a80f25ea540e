/*
 * Drives a rich-text editor host through key presses, commands, menus and dialogs, and checks
 * which words carry spelling marks, what text results and which settings are stored. Before each
 * test init() builds a temporary folder, a settings backend, a settings store and an active
 * spelling service, each resting on the one before, and cleanup() takes the last three down in
 * reverse. A test then creates a TestHost, gives it an empty record or bytes from
 * RichText::saveDocument, and reads the marks back with marked(). Message boxes are diverted into
 * m_messages, so tests can check their text. Marking may come after an edit with a delay, which is
 * why many checks poll with the QTRY macros.
 */
#include "richtext/spellinghighlighter.h"
#include "richtext/storeddocument.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/editorspelling.h"
#include "richtext/ui/spellingdialog.h"
#include "richtext/ui/spellingoptionsdialog.h"
#include "richtext/ui/spellingservice.h"
#include "richtext/ui/thesaurusdialog.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "spellingfixture.h"
#include "testhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

// Spelling in a rich-text host: live marks, the pop-up, the automatic spell-checking setting,
// the spelling dialog and the thesaurus, over the test dictionary.
class TestEditorSpelling : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typingMarksOnlyTheWrongWord();
    void loadedDocumentWaitsForAnEdit();
    void pageSwitchClearsMarks();
    void marksNeverChangeTheDocument();
    void marksArePaintedUnderTheWord();
    void popupLists();
    void popupAddClearsEveryOccurrence();
    void settingPerHost();
    void settingAtStartUp();
    void failedWriteShowsTheError();
    void spellingDialogOnDescription();
    void spellingDialogSelection();
    void optionsDialogStores();
    void thesaurusReplaces();
    void missingDictionaryAndThesaurus();

private:
    void makeService(const QString &dictionary = QStringLiteral("test"));
    static QStringList marked(const QTextDocument *doc);
    static void typeText(QWidget *view, const QString &text);
    static QPoint viewportPointOf(RichTextView *view, int position);

    // Declaration order matters: members are destroyed in reverse, so the service goes before the
    // store it was built on, the store before its backend, and the folder holding their files
    // last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<SpellingService> m_service;
    // Messages caught since init() last cleared the list, in the order they were shown. Tests
    // compare its exact size, so an unexpected extra message fails them too.
    QList<ShownMessage> m_messages;
    // Handed by pointer to each TestHost. Unlike the members above, it is not rebuilt by init()
    // and so lasts for the whole run.
    Options m_options;
};

void TestEditorSpelling::initTestCase()
{
    installMenuStyle();
}

void TestEditorSpelling::makeService(const QString &dictionary)
{
    // The old service goes before its replacement is built. The dictionary name is written first
    // so that startUp() can find it in the settings. A failed QVERIFY here returns from this
    // helper only, not from the test that called it.
    m_service.reset();
    m_settings->writeString(QStringLiteral("SpellCheck/Dictionary"), dictionary);
    m_service = std::make_unique<SpellingService>(*m_settings, m_dir->path(), m_dir->path(), spellingFixtureFolders());
    SpellingService::setActive(m_service.get());
    // The result does not tell whether the dictionary exists: missingDictionaryAndThesaurus()
    // passes "nosuch" and still expects true here. failedWriteShowsTheError() gets false when the
    // settings cannot be written.
    QVERIFY(m_service->startUp());
}

void TestEditorSpelling::init()
{
    // A new folder for each test means that words added to the user dictionary and settings
    // written by one test cannot reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    m_backend = std::make_unique<IniSettingsBackend>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<SettingsStore>(*m_backend);
    makeService();
    m_messages.clear();
    // Questions are answered Yes and everything else OK. spellingDialogSelection() relies on the
    // Yes to carry on from the selection into the rest of the document.
    setMessageInterceptor([this](const ShownMessage &m) {
        m_messages.append(m);
        return m.isQuestion ? QMessageBox::Yes : QMessageBox::Ok;
    });
}

void TestEditorSpelling::cleanup()
{
    // The interceptor captures this test object, so it is removed first. The rest follows in the
    // reverse of the order used in init(), because the service refers to the store and the store
    // to the backend.
    setMessageInterceptor({});
    m_service.reset();
    m_settings.reset();
    m_backend.reset();
}

// Returns the marked words in document order, one entry for each mark, so a word marked twice
// appears twice. Mark positions count from the start of their block, hence the lookup in the
// block's own text.
QStringList TestEditorSpelling::marked(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (const SpellingHighlighter::Mark &mark : SpellingHighlighter::marksOf(block))
            out.append(block.text().mid(mark.start, mark.length));
    return out;
}

void TestEditorSpelling::typeText(QWidget *view, const QString &text)
{
    // Each character goes out as a separate key click, so the editor sees real edits one by one.
    // toLatin1() gives 0 for a character outside Latin-1, so the text must stay within that set.
    for (const QChar c : text)
        QTest::keyClick(view, c.toLatin1());
}

// Gives the centre of the caret rectangle at a document position, in viewport coordinates. The
// caret stands before the character at that position, so to hit a word pass an offset inside it: 1
// for "zat" at 0 lies between "z" and "a".
QPoint TestEditorSpelling::viewportPointOf(RichTextView *view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    return view->cursorRect(cursor).center();
}

void TestEditorSpelling::typingMarksOnlyTheWrongWord()
{
    TestHost host(&m_options);
    host.showRecord({});
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    typeText(view, QStringLiteral("teh cat "));
    // Compares the whole list, so a mark on "cat" would fail as surely as a missing one on "teh".
    QTRY_COMPARE(marked(host.editor->document()), QStringList{"teh"});
    typeText(view, QStringLiteral("zat"));
    QTRY_COMPARE(marked(host.editor->document()), (QStringList{"teh", "zat"}));
}

void TestEditorSpelling::loadedDocumentWaitsForAnEdit()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh cat\nzat"));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    // Lets the event loop run, so that marking put off until after loading would have a chance to
    // show up before the check that there is none.
    QTest::qWait(20);
    QVERIFY(marked(host.editor->document()).isEmpty());
    QVERIFY(!host.apply->isEnabled());
    // Moves to the end of the document, so the typed "s" turns "zat" into "zats". "teh" in the
    // first block is not touched by the edit, yet must be marked as well.
    QTest::keyClick(host.editor->activeView(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(host.editor->activeView(), 's');
    // The first edit marks the document whole.
    QTRY_COMPARE(marked(host.editor->document()), (QStringList{"teh", "zats"}));
}

void TestEditorSpelling::pageSwitchClearsMarks()
{
    TestHost host(&m_options);
    host.showRecord({});
    host.showDescription();
    typeText(host.editor->activeView(), QStringLiteral("teh "));
    QTRY_COMPARE(marked(host.editor->document()).size(), 1);
    host.pages->setCurrentIndex(0);
    // Checked without waiting, so the marks must be gone by the time the page switch returns. The
    // second check, after 20 ms, shows that no delayed pass brings them back. A single typed
    // character does.
    QVERIFY(marked(host.editor->document()).isEmpty());
    QTest::qWait(20);
    QVERIFY(marked(host.editor->document()).isEmpty());
    typeText(host.editor->activeView(), QStringLiteral("x"));
    QTRY_VERIFY(!marked(host.editor->document()).isEmpty());
}

void TestEditorSpelling::marksNeverChangeTheDocument()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh cat teh\nzat mat"));
    const QByteArray bytes = RichText::saveDocument(&doc);
    TestHost host(&m_options);
    host.showRecord(bytes);
    host.showDescription();
    // Switched off and on again: the whole document is marked at once, without an edit.
    EditorCommands *commands = host.editor->commands();
    QVERIFY(commands->run(EditorCommand::AutomaticSpellCheck));
    QVERIFY(commands->run(EditorCommand::AutomaticSpellCheck));
    // A plain compare, not a polling one: switching on has to mark the document before run()
    // returns. Other tests use the same off-and-on pair to get marks without an edit.
    QCOMPARE(marked(host.editor->document()), (QStringList{"teh", "teh", "zat"}));
    // Marks must leave no trace in the stored bytes, the Apply button, the modified flag or the
    // undo history.
    QCOMPARE(host.editor->store(), bytes);
    QVERIFY(!host.apply->isEnabled());
    QVERIFY(!host.editor->document()->isModified());
    QVERIFY(!host.editor->document()->isUndoAvailable());
    QVERIFY(commands->run(EditorCommand::AutomaticSpellCheck));
    QVERIFY(marked(host.editor->document()).isEmpty());
    QVERIFY(!host.apply->isEnabled());
    QCOMPARE(host.editor->store(), bytes);
}

// Red pixels of the view's picture between two document positions, below their text's baseline.
static int redUnder(RichTextView *view, int from, int to)
{
    // The picture is in device pixels while cursorRect() gives logical ones, so each point is
    // multiplied by the pixel ratio: at ratio 2, point (10, 5) reads pixel (20, 10). Both
    // positions must lie on the same visual line. If the second were further left, the loop would
    // not run and the result would be 0.
    const QImage image = view->viewport()->grab().toImage();
    QTextCursor cursor(view->document());
    cursor.setPosition(from);
    const QRect first = view->cursorRect(cursor);
    cursor.setPosition(to);
    const QRect last = view->cursorRect(cursor);
    int red = 0;
    const qreal ratio = image.devicePixelRatio();
    for (int x = first.left() + 1; x < last.left(); ++x)
        for (int y = first.center().y(); y <= first.bottom() + 3; ++y) {
            const QColor c = image.pixelColor(QPoint(x, y) * ratio);
            // Counts a pixel as red when red is above 150 and green and blue are both below 120.
            // This leaves room for blended edges, while black text and a white background count as
            // nothing.
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    return red;
}

void TestEditorSpelling::marksArePaintedUnderTheWord()
{
    QStringList lines;
    // 200 lines make the document long enough to scroll, with one wrong word at the end of each.
    // In "the cat 0 teh" the word covers positions 10 to 13 and "the cat" covers 0 to 7.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("the cat %1 teh").arg(i);
    QTextDocument doc;
    doc.setPlainText(lines.join(QLatin1Char('\n')));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    EditorCommands *commands = host.editor->commands();
    QVERIFY(commands->run(EditorCommand::AutomaticSpellCheck));
    QVERIFY(commands->run(EditorCommand::AutomaticSpellCheck));
    QTRY_COMPARE(marked(host.editor->document()).size(), 200);
    const QTextDocument *shown = host.editor->document();
    QTRY_VERIFY(redUnder(view, 10, 13) > 0); // "teh" of the first line
    QCOMPARE(redUnder(view, 0, 7), 0);       // "the cat"
    // Scrolled: the marks follow the text.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    // Position of the block shown at mid-height after scrolling. The line number in it may have
    // more than one digit, so the place of "teh" is searched for: in "the cat 95 teh" it is 11,
    // not 10.
    const int middle = view->cursorForPosition(QPoint(5, view->viewport()->height() / 2)).block().position();
    QTRY_VERIFY(redUnder(view, middle + shown->findBlock(middle).text().indexOf(QStringLiteral("teh")),
                         middle + shown->findBlock(middle).text().size()) > 0);
    QCOMPARE(redUnder(view, middle, middle + 7), 0);
    // Typed before a mark: it moves with its word.
    QTextCursor caret(host.editor->document());
    caret.setPosition(middle);
    view->setTextCursor(caret);
    typeText(view, QStringLiteral("xx "));
    // The three typed characters push the word three places on, so its place is looked up again.
    // "the cat" likewise now starts at middle + 3.
    const int word = middle + shown->findBlock(middle).text().indexOf(QStringLiteral("teh"));
    QTRY_VERIFY(redUnder(view, word, word + 3) > 0);
    QCOMPARE(redUnder(view, middle + 3, middle + 10), 0); // "the cat"
    // Switched off: gone from the view.
    QVERIFY(commands->run(EditorCommand::AutomaticSpellCheck));
    QTRY_COMPARE(redUnder(view, word, word + 3), 0);
}

void TestEditorSpelling::popupLists()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("zat ATnT qqqqxxxxjjjj cat"));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    EditorCommands *commands = host.editor->commands();
    commands->run(EditorCommand::AutomaticSpellCheck);
    commands->run(EditorCommand::AutomaticSpellCheck);
    RichTextView *view = host.editor->activeView();
    EditorSpelling *spelling = host.editor->spelling();

    // Every suggestion, then a separator, "Add to Dictionary" and "Ignore All".
    const QStringList suggestions = m_service->checker()->suggest(QStringLiteral("zat"));
    // Position 1 is inside "zat". preparePopup() also selects the word under the point, which is
    // checked next and which the menu's replacement then works on.
    QMenu *menu = spelling->preparePopup(view, viewportPointOf(view, 1));
    QVERIFY(menu);
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("zat"));
    const QList<QAction *> items = menu->actions();
    // The three extra entries are the separator and the two commands. Comparing the size with the
    // checker's full list means that the menu must not cut the suggestions short.
    QCOMPARE(items.size(), suggestions.size() + 3);
    QVERIFY(suggestions.size() >= 12);
    for (int i = 0; i < suggestions.size(); ++i)
        QCOMPARE(items.at(i)->text(), suggestions.at(i));
    QVERIFY(items.at(suggestions.size())->isSeparator());
    QCOMPARE(items.at(suggestions.size() + 1)->text(), QStringLiteral("Add to Dictionary"));
    QCOMPARE(items.at(suggestions.size() + 2)->text(), QStringLiteral("Ignore All"));

    // "&" is literal: the caption shows it and the suggestion goes in exactly.
    menu = spelling->preparePopup(view, viewportPointOf(view, 6));
    QVERIFY(menu);
    QAction *att = menu->actions().first();
    // Qt takes a single "&" in an action's text as a shortcut marker, so it is doubled in the
    // caption. The text put into the document has just one.
    QCOMPARE(att->text(), QStringLiteral("AT&&T"));
    att->trigger();
    QCOMPARE(host.editor->document()->toPlainText(), QStringLiteral("zat AT&T qqqqxxxxjjjj cat"));
    QVERIFY(host.apply->isEnabled());

    // "AT&T" is as long as "ATnT", so the later positions still hold: 12 is inside "qqqqxxxxjjjj",
    // which covers 9 to 21, and 23 is inside "cat".
    menu = spelling->preparePopup(view, viewportPointOf(view, 12));
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("(no suggestions)"));
    QVERIFY(!menu->actions().first()->isEnabled());
    // The disabled placeholder takes the place of the suggestions, followed by the separator and
    // the two commands: 1 + 3 = 4.
    QCOMPARE(menu->actions().size(), 4);

    // A correct word: the ordinary menu.
    QVERIFY(!spelling->preparePopup(view, viewportPointOf(view, 23)));
    // Ignore All: every mark of the word goes, for this run.
    menu = spelling->preparePopup(view, viewportPointOf(view, 1));
    QVERIFY(menu);
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("zat"));
    menu->actions().last()->trigger();
    QCOMPARE(marked(host.editor->document()), QStringList{"qqqqxxxxjjjj"});
}

void TestEditorSpelling::popupAddClearsEveryOccurrence()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh cat\nteh mat\nmore teh"));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    host.editor->commands()->run(EditorCommand::AutomaticSpellCheck);
    host.editor->commands()->run(EditorCommand::AutomaticSpellCheck);
    QCOMPARE(marked(host.editor->document()).size(), 3);
    RichTextView *view = host.editor->activeView();
    // Position 9 is in the second "teh", which starts at 8 because the line break counts as one
    // position. Adding it must clear the marks before and after it as well.
    QMenu *menu = host.editor->spelling()->preparePopup(view, viewportPointOf(view, 9));
    QVERIFY(menu);
    // The second entry from the end is "Add to Dictionary", whatever the number of suggestions.
    menu->actions().at(menu->actions().size() - 2)->trigger();
    QVERIFY(marked(host.editor->document()).isEmpty());
    QVERIFY(!host.apply->isEnabled());

    const QString userFile = m_dir->filePath(QStringLiteral("dictionaries/user.dic"));
    QVERIFY(QFile::exists(userFile));
    // Masks out the owner's bits and expects nothing to remain: the user dictionary must not be
    // readable or writable by group or others.
    QCOMPARE(QFile::permissions(userFile) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // A separate checker reading the same user file shows that the word was written to disk and
    // not just kept in the running checker.
    SpellChecker fresh(spellingFixtureFolders(), userFile);
    QVERIFY(fresh.load(QStringLiteral("test")));
    QVERIFY(fresh.isAcceptable(QStringLiteral("teh")));
}

void TestEditorSpelling::settingPerHost()
{
    TestHost first(&m_options);
    TestHost second(&m_options);
    QVERIFY(first.editor->spelling()->isOn());
    QAction *item = first.editor->contextMenu()->action(EditorCommand::AutomaticSpellCheck);
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!first.editor->spelling()->isOn());
    QVERIFY(!item->isChecked());
    // The switch writes the shared setting at once, but hosts already open keep their own state.
    // The setting is taken up by hosts created later, such as the third one below.
    QCOMPARE(m_backend->value(QStringLiteral("Main/Spell-checking")).toInt(), 0);
    // The other open host keeps its mark; a new one starts off.
    QVERIFY(second.editor->spelling()->isOn());
    QVERIFY(second.editor->contextMenu()->action(EditorCommand::AutomaticSpellCheck)->isChecked());
    TestHost third(&m_options);
    QVERIFY(!third.editor->spelling()->isOn());
    QVERIFY(!third.editor->contextMenu()->action(EditorCommand::AutomaticSpellCheck)->isChecked());
    // Off: typing marks nothing.
    third.showRecord({});
    third.showDescription();
    typeText(third.editor->activeView(), QStringLiteral("teh "));
    QTest::qWait(20);
    QVERIFY(marked(third.editor->document()).isEmpty());
}

void TestEditorSpelling::settingAtStartUp()
{
    // init() started with no value: on, and 1 written.
    QVERIFY(m_service->automaticSpellChecking());
    QCOMPARE(m_backend->value(QStringLiteral("Main/Spell-checking")).toInt(), 1);
    // The stored value has to be in place before makeService() starts a new service, which must
    // then keep the 0 and not write the default over it.
    m_settings->writeBool(QStringLiteral("Main/Spell-checking"), false);
    makeService();
    QVERIFY(!m_service->automaticSpellChecking());
}

void TestEditorSpelling::failedWriteShowsTheError()
{
    // Settings below a plain file can never be written, whoever runs the test.
    QFile blocker(m_dir->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniSettingsBackend backend(m_dir->filePath(QStringLiteral("file/settings.ini")));
    SettingsStore settings(backend);
    SpellingService service(settings, m_dir->path(), m_dir->path(), spellingFixtureFolders());
    // The local service is made active before the host is created, so that the host's command
    // works with it. m_service is made active again before the checks, ahead of the local service
    // going out of scope.
    SpellingService::setActive(&service);
    QVERIFY(!service.startUp());
    TestHost host(&m_options);
    host.editor->commands()->run(EditorCommand::AutomaticSpellCheck);
    SpellingService::setActive(m_service.get());
    // One message for start-up, host and command together, so the error must not be reported
    // twice.
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().kind, MessageKind::Error);
    QVERIFY(m_messages.first().text.startsWith(QStringLiteral("Settings could not be saved")));
}

void TestEditorSpelling::spellingDialogOnDescription()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("zat is here. teh cat sat on teh mat"));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    RichTextView *view = host.editor->activeView();
    QVERIFY(view == host.editor->view(RichTextEditor::Page::Description));
    QTextCursor caret = view->textCursor();
    caret.setPosition(20); // after "teh cat"
    view->setTextCursor(caret);

    SpellingDialog dialog(view, *m_service->checker(), *m_service, &host);
    QVERIFY(dialog.start());
    // From the caret to the end first.
    QCOMPARE(dialog.problemWord(), QStringLiteral("teh"));
    // The caret at 20 follows "teh cat", so the first problem is the "teh" at 28 and not the one
    // at 13, which waits for the second pass.
    QCOMPARE(view->textCursor().selectionStart(), 28);
    QCOMPARE(dialog.changeToField()->text(), QStringLiteral("the"));
    QVERIFY(dialog.sentenceView()->toPlainText().endsWith(QStringLiteral("teh cat sat on teh mat")));
    dialog.change();
    QCOMPARE(host.editor->document()->toPlainText(), QStringLiteral("zat is here. teh cat sat on the mat"));
    // Then from the start to the caret.
    QCOMPARE(dialog.problemWord(), QStringLiteral("zat"));
    dialog.ignore();
    QCOMPARE(dialog.problemWord(), QStringLiteral("teh"));
    // Undo takes back the last change even though an Ignore came after it, and returns to that
    // word at 28. Change All then replaces both occurrences, including the one at 13.
    dialog.undoChange();
    QCOMPARE(host.editor->document()->toPlainText(), QStringLiteral("zat is here. teh cat sat on teh mat"));
    QCOMPARE(dialog.problemWord(), QStringLiteral("teh"));
    QCOMPARE(view->textCursor().selectionStart(), 28);
    dialog.changeAll();
    QVERIFY(dialog.isOver());
    QCOMPARE(host.editor->document()->toPlainText(), QStringLiteral("zat is here. the cat sat on the mat"));
    dialog.finish();
    // The caret returns to where it was before the check. 20 is still right because "the" is as
    // long as "teh".
    QCOMPARE(view->textCursor().position(), 20);
    QVERIFY(!view->textCursor().hasSelection());
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first().text, QStringLiteral("The spelling check is complete."));
    QVERIFY(host.apply->isEnabled());
}

void TestEditorSpelling::spellingDialogSelection()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("teh zat zat mat"));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    host.editor->commands()->run(EditorCommand::AutomaticSpellCheck);
    host.editor->commands()->run(EditorCommand::AutomaticSpellCheck);
    RichTextView *view = host.editor->activeView();
    QTextCursor selection = view->textCursor();
    selection.setPosition(4);
    // Positions 4 to 11 take in both "zat" words and leave out "teh" and "mat".
    selection.setPosition(11, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);

    SpellingDialog dialog(view, *m_service->checker(), *m_service, &host);
    QVERIFY(dialog.start());
    QCOMPARE(dialog.problemWord(), QStringLiteral("zat"));
    // Ignore leaves the marks; a repeat is offered for deletion.
    dialog.ignore();
    QCOMPARE(marked(host.editor->document()), (QStringList{"teh", "zat", "zat"}));
    QVERIFY(dialog.isRepeatedWord());
    // For a repeated word, change() deletes the second copy along with one space. That ends the
    // selection, so the question comes up inside this same call.
    dialog.change();
    QCOMPARE(host.editor->document()->toPlainText(), QStringLiteral("teh zat mat"));
    // The selection is done: the question, answered yes, brings the rest.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().isQuestion);
    QCOMPARE(m_messages.first().text, QStringLiteral("Check the rest of the document?"));
    QCOMPARE(dialog.problemWord(), QStringLiteral("teh"));
    dialog.ignoreAll();
    QVERIFY(dialog.isOver());
    QVERIFY(!marked(host.editor->document()).contains(QStringLiteral("teh")));

    // Cancelled: no end message.
    SpellingDialog again(view, *m_service->checker(), *m_service, &host);
    // start() finds a problem again because the remaining "zat" was ignored just once, not with
    // Ignore All.
    QVERIFY(again.start());
    again.cancel();
    // Clears the earlier question, so that the list shows just what finish() adds after a cancel.
    m_messages.clear();
    again.finish();
    QVERIFY(m_messages.isEmpty());
}

void TestEditorSpelling::optionsDialogStores()
{
    SpellingOptionsDialog dialog(*m_service, nullptr);
    QCOMPARE(dialog.dictionaryBox()->currentText(), QStringLiteral("test"));
    QCOMPARE(dialog.dictionaryBox()->count(), 2);
    QVERIFY(dialog.reportRepeatedBox()->isChecked());
    QVERIFY(!dialog.ignoreCapitalsBox()->isChecked());
    dialog.ignoreCapitalsBox()->setChecked(true);
    dialog.dictionaryBox()->setCurrentText(QStringLiteral("latin"));
    QVERIFY(dialog.save());
    QCOMPARE(m_backend->value(QStringLiteral("SpellCheck/Dictionary")).toString(), QStringLiteral("latin"));
    QCOMPARE(m_backend->value(QStringLiteral("SpellCheck/IgnoreCapitals")).toInt(), 1);
    // Saving must reach the running checker as well as the settings: the new dictionary is loaded,
    // and "WXYZ" passes now that words in capitals are ignored.
    QCOMPARE(m_service->checker()->dictionaryName(), QStringLiteral("latin"));
    QVERIFY(m_service->checker()->isAcceptable(QStringLiteral("café")));
    QVERIFY(m_service->checker()->isAcceptable(QStringLiteral("WXYZ")));
}

void TestEditorSpelling::thesaurusReplaces()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a happy cat"));
    TestHost host(&m_options);
    host.showRecord(RichText::saveDocument(&doc));
    host.showDescription();
    QTextCursor caret = host.editor->activeView()->textCursor();
    caret.setPosition(4);
    host.editor->activeView()->setTextCursor(caret);

    // Queued before the command runs, because the modal dialog holds up run() until it closes. The
    // timer fires in the dialog's own event loop. Nothing else here closes the dialog, so
    // replace() has to.
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<ThesaurusDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->lookedUp(), QStringLiteral("happy"));
        QCOMPARE(dialog->meaningList()->count(), 2);
        dialog->meaningList()->setCurrentRow(1);
        QCOMPARE(dialog->replaceField()->text(), QStringLiteral("felicitous"));
        dialog->synonymList()->setCurrentRow(1);
        QCOMPARE(dialog->replaceField()->text(), QStringLiteral("well-chosen"));
        dialog->lookUp(QStringLiteral("cat"));
        QCOMPARE(dialog->synonymList()->item(1)->text(), QStringLiteral("kitty"));
        dialog->previous();
        QCOMPARE(dialog->lookedUp(), QStringLiteral("happy"));
        // Row 1 now gives "content" rather than "well-chosen", so going back to "happy" has
        // selected the first meaning again, not the second one picked earlier.
        dialog->synonymList()->setCurrentRow(1);
        dialog->replace();
    });
    host.editor->commands()->run(EditorCommand::Thesaurus);
    QCOMPARE(host.editor->document()->toPlainText(), QStringLiteral("a content cat"));
}

void TestEditorSpelling::missingDictionaryAndThesaurus()
{
    makeService(QStringLiteral("nosuch"));
    TestHost host(&m_options);
    host.showRecord({});
    host.showDescription();
    typeText(host.editor->activeView(), QStringLiteral("teh "));
    QTest::qWait(20);
    QVERIFY(marked(host.editor->document()).isEmpty());
    QVERIFY(!host.editor->spelling()->isMarking());
    host.editor->commands()->run(EditorCommand::SpellCheck);
    host.editor->commands()->run(EditorCommand::Thesaurus);
    // Exactly one message for each command, so neither start-up nor typing may complain about the
    // missing dictionary.
    QCOMPARE(m_messages.size(), 2);
    QCOMPARE(m_messages.at(0).text, QStringLiteral("No spelling dictionary was found."));
    QCOMPARE(m_messages.at(1).text, QStringLiteral("No thesaurus was found."));
}

QTEST_MAIN(TestEditorSpelling)
#include "tst_editorspelling.moc"
