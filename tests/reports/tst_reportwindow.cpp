/*
 * Drives a real report window from outside: it builds reports, switches between view and edit
 * mode, clicks, types, saves and closes, then checks the document, files, messages and settings.
 * init() gives each test a fresh TestContext, and cleanup() deletes the window before that context
 * goes. makeReport() fills the window with the sample report and replaces its save dialog by a
 * chooser fed from m_answers; makeEditing() fills it with given paragraphs and switches editing
 * on. Tests that expect a question or an error create a MessageRecorder before the step that
 * raises it.
 */
#include "richtext/spellinghighlighter.h"
#include "reportsample.h"

#include "controls/imagebutton.h"
#include "data/datapacket.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "reports/ui/reportwindow.h"
#include "richtext/steppedlayout.h"
#include "richtext/hyperlinks.h"
#include "richtext/paragraphformatting.h"
#include "richtext/ui/colorpalettepopup.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/editorspelling.h"
#include "richtext/ui/spellingservice.h"
#include "shell/settingsstore.h"
#include "../richtext/spellingfixture.h"
#include "richtext/ui/richtextformatting.h"
#include "richtext/ui/ruler.h"
#include "shell/recordhooks.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextfinddialog.h"
#include "controls/dialogbutton.h"
#include "richtext/ui/richtextview.h"
#include "shell/languagetable.h"
#include "shell/ui/printdialogs.h"
#include "../support/testcontext.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>

// Qt Test calls init() and cleanup() around each test function, and for a test with rows around
// each row, so nothing but m_clock carries over from one run to the next.
class TestReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneWindowBuiltAsAView();
    void reportLaidOutOnlyWhenShown();
    void longReportLaidOutInSteps();
    void laidOutReportComesToRest();
    void viewAndEditModes();
    void saveForcesTheExtension_data();
    void saveForcesTheExtension();
    void htmlHasTitlePicturesAndLinkRule();
    void failedWriteIsReported();
    void overwriteNoReturnsToTheDialog();
    void closeAsksOnlyAfterASave();
    void closeWritesThePageSettings();
    void textsFollowTheLanguage();
    void editingPicturesFollowTheCaret();
    void paletteAndRulerInEditMode();
    void linksFollowAsTheModeSays();
    void spellingStartsOnlyWhenSwitchedOnHere();
    void spellingMenuThenTheEditMenu();
    void tableItemsFollowTheCaret();
    void findIsLiteralAndSaysNotFound();

private:
    // A report of the given paragraphs, switched to edit mode and shown.
    ReportWindow *makeEditing(const QStringList &paragraphs);
    ReportWindow *makeReport();
    // The next answers of the save dialog: (name, format); an empty name cancels.
    void answerSaves(QList<std::pair<QString, ReportFiles::Format>> answers);

    // Handed to each TestContext by init(). It is declared before m_run and therefore destroyed
    // after it.
    FakeClock m_clock;
    // The surroundings of one test: the context the window is created with, the settings and their
    // backend, and the folder that reports are saved to.
    std::unique_ptr<TestContext> m_run;
    // Becomes null when the window is destroyed, so cleanup() can delete it whether or not the
    // test has closed it already; deleting null does nothing.
    QPointer<ReportWindow> m_window;
    QList<std::pair<QString, ReportFiles::Format>> m_answers;
    // Counts the calls of the save dialog, cancelled ones included. Tests use it to show that a
    // save did not ask.
    int m_asked = 0;
};

void TestReportWindow::init()
{
    m_run = std::make_unique<TestContext>(m_clock);
    m_answers.clear();
    m_asked = 0;
}

void TestReportWindow::cleanup()
{
    // The window was created with a pointer to the context inside m_run, so it has to go before
    // m_run is reset.
    delete m_window;
    // The active text source holds for the whole program; without this a language set in one test
    // would reach the next.
    setActiveTextSource(nullptr);
    m_run.reset();
}

// Leaves the window in view mode with the sample report in it. The chooser is set after the report
// is finished and before any test saves, so no real dialog opens and blocks the run.
ReportWindow *TestReportWindow::makeReport()
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    buildSampleReport(cursor, 5);
    m_window->finishReport();
    // Stands in for the save dialog. Answers are handed out from the front, one per call. A list
    // that has run out and an empty name both return false, which the window takes as a cancel.
    m_window->setFileChooser([this](QWidget *, const QString &, QString *name, ReportFiles::Format *format) {
        ++m_asked;
        if (m_answers.isEmpty())
            return false;
        const auto [chosen, chosenFormat] = m_answers.takeFirst();
        *name = chosen;
        *format = chosenFormat;
        return !chosen.isEmpty();
    });
    return m_window;
}

// Returns null when the window does not get onto the screen, so callers check the result before
// using it. No chooser is set here, so tests built on this do not save.
ReportWindow *TestReportWindow::makeEditing(const QStringList &paragraphs)
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    // A paragraph separator in inserted text starts a new block. The strings therefore become
    // blocks 0, 1, 2 and so on, and tests address them by these numbers.
    cursor.insertText(paragraphs.join(QChar::ParagraphSeparator));
    m_window->finishReport();
    m_window->setViewMode(false);
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    return m_window;
}

// Replaces the list, so answers left from an earlier call are dropped. m_asked is not reset and
// goes on counting over the whole test.
void TestReportWindow::answerSaves(QList<std::pair<QString, ReportFiles::Format>> answers)
{
    m_answers = std::move(answers);
}

void TestReportWindow::oneWindowBuiltAsAView()
{
    ReportWindow *window = makeReport();
    QCOMPARE(ReportWindow::current(), window);
    QCOMPARE(ReportWindowRegistry::current(), window);
    // A second create() while the window is open hands back the same window instead of making
    // another.
    QCOMPARE(ReportWindow::create(&m_run->context, nullptr), window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->parentWidget());
    QCOMPARE(window->windowTitle(), QStringLiteral("Ambrell - print preview"));
    QVERIFY(window->minimumWidth() >= 688);
    QVERIFY(window->isViewMode());
    QVERIFY(!window->document()->isModified());
    // Building the report must leave no undo step behind; otherwise Undo in edit mode could take
    // the report itself out of the document.
    QVERIFY(!window->document()->isUndoAvailable());
    QCOMPARE(window->editor()->activeView()->textCursor().position(), 0);
    QVERIFY(window->statusLabel()->text().isEmpty());
    // Refused while open; the window goes with its close.
    MessageRecorder messages;
    QVERIFY(refuseWhileReportOpen(nullptr));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please close the print preview window.")});
    QVERIFY(window->close());
    // No events are processed after close(), so the window has to be gone from current() by the
    // time close() returns.
    QVERIFY(!ReportWindow::current());
}

// A report goes into a hidden window without being laid out (a report that is one long table is
// laid out whole for every width); shown, the window lays it out at its view's width, with the
// caret at the start. Built again into the shown window, it is laid out as it goes.
void TestReportWindow::reportLaidOutOnlyWhenShown()
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    QTextDocument *document = m_window->document();
    buildSampleReport(cursor, 5);
    const QTextBlock last = document->lastBlock();
    // A null rectangle means that the last block has not been given a place. This is checked
    // before finishReport(), which shows the window and so brings the layout about.
    QVERIFY(document->documentLayout()->blockBoundingRect(last).isNull());
    m_window->finishReport();
    QVERIFY(m_window->isVisible());
    RichTextView *view = m_window->editor()->activeView();
    // The page is as wide as the viewport, so lines wrap at the visible edge and the report needs
    // no second layout when it appears.
    QCOMPARE(document->pageSize().width(), qreal(view->viewport()->width()));
    QVERIFY(!document->documentLayout()->blockBoundingRect(document->lastBlock()).isNull());
    QCOMPARE(view->textCursor().position(), 0);

    // The document and view pointers taken above are used again: a second report goes into the
    // same window and the same document.
    cursor = m_window->beginReport();
    buildSampleReport(cursor, 5);
    // Checked between building and finishing: the page size stays set while the window is shown,
    // and this is what lets the text be laid out as it goes in.
    QVERIFY(!document->pageSize().isNull());
    m_window->finishReport();
    QCOMPARE(document->pageSize().width(), qreal(view->viewport()->width()));
    QCOMPARE(view->textCursor().position(), 0);
}

// The window lays a long report out a stride at a time (Qt's own pass holds the event loop for
// ever longer strides): the layout still gets to the end, and the scroll bars follow it, also
// after a change of width.
void TestReportWindow::longReportLaidOutInSteps()
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    buildSampleReport(cursor, 4000);
    m_window->finishReport();
    QTextDocument *document = m_window->document();
    // The stepping object is a child of the document's layout and is found there by its type. The
    // check comes first because the steps below read share() through this pointer.
    auto *stepped = document->documentLayout()->findChild<SteppedLayout *>();
    QVERIFY(stepped);
    RichTextView *view = m_window->editor()->activeView();
    QScrollBar *bar = view->verticalScrollBar();
    // Waits until the whole document is laid out, share() being 1.0, and then compares the scroll
    // bar with the document's height.
    const auto barFollows = [&] {
        QTRY_COMPARE(stepped->share(), 1.0);
        // The layout reaching its end and the scroll bar hearing of it are two things; pending
        // events are delivered first, so that the bar has its final range.
        QCoreApplication::processEvents();
        // Read before anything here lays the rest out.
        const int shown = bar->maximum();
        // A scroll bar runs to the document's height less the visible height: 1000 pixels of text
        // in a viewport of 300 give a maximum of 700. The height is a real number cut to an int,
        // hence the tolerance of one pixel.
        const int whole = int(document->documentLayout()->documentSize().height()) - view->viewport()->height();
        QVERIFY2(std::abs(shown - whole) <= 1, qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(whole)));
    };
    barFollows();
    // A failed check inside the lambda returns from the lambda alone, so the test has to ask for
    // the failure and stop by itself.
    if (QTest::currentTestFailed())
        return;
    const qreal width = document->pageSize().width();
    m_window->resize(m_window->width() + 200, m_window->height());
    // share() is still 1.0 from the old width just after the resize. Without waiting for the wider
    // page, barFollows() could pass on the old layout and say nothing about the new one.
    QTRY_VERIFY(document->pageSize().width() > width);
    barFollows();
}

// A laid-out report leaves the program idle: none of its layout's timers goes on firing (a size
// report held back by the stepping kept the program busy for as long as the window was open).
void TestReportWindow::laidOutReportComesToRest()
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    buildSampleReport(cursor, 400);
    m_window->finishReport();
    QTextDocument *document = m_window->document();
    auto *stepped = document->documentLayout()->findChild<SteppedLayout *>();
    QVERIFY(stepped);
    QTRY_COMPARE(stepped->share(), 1.0);
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // registeredTimers() lists the timers of the layout object alone, so timers elsewhere in the
    // program do not disturb the check. The retry gives those still needed for the last steps time
    // to stop.
    QTRY_VERIFY(dispatcher->registeredTimers(document->documentLayout()).isEmpty());
    // The second look after a pause catches a timer that stops and is then started again.
    QTest::qWait(100);
    QVERIFY(dispatcher->registeredTimers(document->documentLayout()).isEmpty());
    QCOMPARE(stepped->share(), 1.0);
}

void TestReportWindow::viewAndEditModes()
{
    ReportWindow *window = makeReport();
    RichTextView *view = window->editor()->activeView();
    // Collects the titles in bar order. Each visible action is taken to have a menu, since its
    // title is read without a check.
    auto visibleBar = [window] {
        QStringList titles;
        for (QAction *a : window->menuBar()->actions())
            if (a->isVisible())
                titles << a->menu()->title();
        return titles;
    };
    // Captions with their access keys: every bar menu opens by Alt and a letter.
    QCOMPARE(visibleBar(), (QStringList{"&File", "&Edit"}));
    QMenu *edit = window->menu(ReportWindow::Menu::Edit);
    // Emitting the signal by hand brings the items up to date as opening the menu would, but
    // without a popup that takes over mouse and keyboard.
    emit edit->aboutToShow();
    QVERIFY(!window->menuItem(EditorCommand::Undo)->isEnabled());
    QVERIFY(!window->menuItem(EditorCommand::Cut)->isEnabled());
    QVERIFY(!window->menuItem(EditorCommand::Paste)->isEnabled());
    QVERIFY(window->menuItem(EditorCommand::Copy)->isEnabled());
    // isVisibleTo() answers for the button within the window, so the result does not depend on the
    // window having reached the screen yet.
    QVERIFY(!window->toolButton(ReportWindow::Tool::Font)->isVisibleTo(window));
    QVERIFY(window->toolButton(ReportWindow::Tool::Print)->isVisibleTo(window));
    // The "caption" property holds the bare text, without access key or shortcut. The text shown
    // in the menu has the shortcut after a tab.
    QCOMPARE(window->menuItem(EditorCommand::Undo)->property("caption").toString(), QStringLiteral("Undo"));
    QVERIFY(window->menuItem(EditorCommand::Undo)->text().endsWith(QLatin1String("\tCtrl+Z")));

    // Keys are inert in the view.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    view->setFocus();
    // Used twice: the keys pressed in the view must leave this text alone, and at the end of the
    // test Undo in edit mode must bring it back.
    const QString before = window->document()->toPlainText();
    QTest::keyClicks(view, QStringLiteral("xyz"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(window->document()->toPlainText(), before);
    QVERIFY(!window->document()->isModified());

    // The view's menu: Copy and Select All only.
    ReadOnlyTextMenu *viewMenu = window->viewMenu();
    viewMenu->prepare();
    QVERIFY(!viewMenu->item(ReadOnlyTextMenu::Paste)->isEnabled());
    QVERIFY(viewMenu->item(ReadOnlyTextMenu::SelectAll)->isEnabled());

    // Edit mode: everything shown and working.
    QTest::mouseClick(window->toolButton(ReportWindow::Tool::EditMode), Qt::LeftButton);
    QVERIFY(!window->isViewMode());
    QCOMPARE(visibleBar(), (QStringList{"&File", "&Edit", "&Insert", "F&ormat", "&Table", "Too&ls"}));
    QVERIFY(window->toolButton(ReportWindow::Tool::Find)->isVisibleTo(window));
    QVERIFY(window->toolButton(ReportWindow::Tool::FontColor)->isEnabled());
    QMenu *table = window->menu(ReportWindow::Menu::Table);
    emit table->aboutToShow();
    QVERIFY(window->menuItem(EditorCommand::InsertTable)->isEnabled());
    // The caret is in no table here, so there is nothing to merge, while Insert Table needs no
    // table to start from.
    QVERIFY(!window->menuItem(EditorCommand::MergeCells)->isEnabled());
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("xyz"));
    QVERIFY(window->document()->toPlainText().startsWith(QLatin1String("xyz")));
    // The letters were typed one after another at the caret's first position, and Qt joins such
    // typing into one undo step, so a single Undo removes all three.
    window->menuItem(EditorCommand::Undo)->trigger();
    QCOMPARE(window->document()->toPlainText(), before);
    QVERIFY(window->toolButton(ReportWindow::Tool::EditMode)->isLatched());
}

void TestReportWindow::saveForcesTheExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("written");
    // In both rows the chosen extension has to change: here in its case alone, in the next from
    // the other format's extension.
    QTest::newRow("rtf") << "report.RTF" << false << "report.rtf";
    QTest::newRow("html") << "notes.rtf" << true << "notes.htm";
}

void TestReportWindow::saveForcesTheExtension()
{
    QFETCH(QString, chosen);
    QFETCH(bool, html);
    QFETCH(QString, written);
    ReportWindow *window = makeReport();
    const QDir folder(m_run->dir.path());
    answerSaves({{folder.filePath(chosen), html ? ReportFiles::Format::Html : ReportFiles::Format::Rtf}});
    window->document()->setModified(true);
    QVERIFY(window->save());
    QVERIFY(QFile::exists(folder.filePath(written)));
    // On a file system that ignores case, the existence check cannot tell report.RTF from
    // report.rtf. The name kept by the window shows the difference.
    QCOMPARE(window->reportFileName(), folder.filePath(written));
    // The status bar shows the path with the platform's own separators, while reportFileName()
    // keeps Qt's forward slashes.
    QCOMPARE(window->statusLabel()->text(), QDir::toNativeSeparators(folder.filePath(written)));
    QVERIFY(!window->document()->isModified());
    // The next Save writes there without asking; a cancelled Save As keeps the name.
    QVERIFY(window->save());
    QVERIFY(!window->saveAs());
    // Three calls but two dialogs: the first save() used up the single answer, the second did not
    // ask, and saveAs() found the list empty, which is a cancel.
    QCOMPARE(m_asked, 2);
    QCOMPARE(window->reportFileName(), folder.filePath(written));
}

void TestReportWindow::htmlHasTitlePicturesAndLinkRule()
{
    ReportWindow *window = makeReport();
    const QDir folder(m_run->dir.path());
    // The name is chosen without an extension; the HTML format adds .htm, and the picture's file
    // name below starts with the same "week".
    answerSaves({{folder.filePath(QStringLiteral("week")), ReportFiles::Format::Html}});
    QVERIFY(window->save());
    QFile file(folder.filePath(QStringLiteral("week.htm")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(QLatin1String("<title>Ambrell Report</title>")));
    // The search is case-sensitive, so it does not clash with the lower-case link target expected
    // two checks further down.
    QVERIFY(!html.contains(QLatin1String("AmbrDB-")));
    QVERIFY(html.contains(QLatin1String("href=\"https://example.org/\"")));
    QVERIFY(html.contains(QLatin1String("href=\"ambrdb-4-7\"")));
    // The picture's address is relative to the page, so page and images folder can be moved
    // together. The next checks look for its width and for the file itself.
    QVERIFY(html.contains(QLatin1String("src=\"images/week.ambrell-1.png\"")));
    QVERIFY(html.contains(QLatin1String("width=\"64\"")));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("images/week.ambrell-1.png"))));
}

void TestReportWindow::failedWriteIsReported()
{
    ReportWindow *window = makeReport();
    // The folder "missing" is never created, so the file cannot be opened for writing. Saving must
    // not create the folder either, since the target may not exist afterwards.
    const QString target = QDir(m_run->dir.path()).filePath(QStringLiteral("missing/report.rtf"));
    answerSaves({{target, ReportFiles::Format::Rtf}});
    window->document()->setModified(true);
    MessageRecorder messages;
    QVERIFY(!window->save());
    // The cause on a line of its own (the system's words for a folder that is not there).
    QCOMPARE(messages.texts().size(), 1);
    const QStringList lines = messages.texts().constFirst().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.constFirst(), QStringLiteral("The file %1 could not be saved.").arg(QDir::toNativeSeparators(target)));
    QVERIFY(!lines.constLast().isEmpty());
    // After a failed first save the report still counts as modified and has no name, so the next
    // save() asks again.
    QVERIFY(window->document()->isModified());
    QVERIFY(!QFile::exists(target));
    QVERIFY(window->reportFileName().isEmpty());

    // A Save As that fails keeps the name the report was last saved under: the status bar, the
    // next Save and the close question go on using it.
    const QString good = QDir(m_run->dir.path()).filePath(QStringLiteral("good.rtf"));
    // The first answer goes to save(), which has to ask because no name was kept; the second goes
    // to saveAs() and points into the folder that does not exist.
    answerSaves({{good, ReportFiles::Format::Rtf}, {target, ReportFiles::Format::Rtf}});
    QVERIFY(window->save());
    window->document()->setModified(true);
    QVERIFY(!window->saveAs());
    QCOMPARE(messages.texts().size(), 2);
    QCOMPARE(window->reportFileName(), good);
    QCOMPARE(window->statusLabel()->text(), QDir::toNativeSeparators(good));
    // With the file removed, its return shows that the last save() really wrote under the kept
    // name. m_asked stays at 3: the failed save, the good one and the failed Save As.
    QVERIFY(QFile::remove(good));
    QVERIFY(window->save());
    QCOMPARE(m_asked, 3);
    QVERIFY(QFile::exists(good));
}

void TestReportWindow::overwriteNoReturnsToTheDialog()
{
    ReportWindow *window = makeReport();
    const QString existing = QDir(m_run->dir.path()).filePath(QStringLiteral("old.rtf"));
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The second answer has an empty name and cancels. It is used up because No to overwriting
    // opens the dialog again, and it ends the round, so save() returns false.
    answerSaves({{existing, ReportFiles::Format::Rtf}, {QString(), ReportFiles::Format::Rtf}});
    MessageRecorder messages;
    messages.answer = QMessageBox::No;
    QVERIFY(!window->save());
    QCOMPARE(m_asked, 2);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().isQuestion);
    QVERIFY(messages.texts().first().startsWith(QStringLiteral("File %1 already exists.").arg(existing)));
    QVERIFY(window->reportFileName().isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old bytes are still there, so the file was not even emptied before the question was
    // answered.
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestReportWindow::closeAsksOnlyAfterASave()
{
    MessageRecorder messages;
    // Edited, never saved: no question.
    ReportWindow *window = makeReport();
    window->document()->setModified(true);
    QVERIFY(window->close());
    QVERIFY(messages.messages.isEmpty());

    // Saved, then edited: the question; Yes saves and closes.
    window = makeReport();
    const QString target = QDir(m_run->dir.path()).filePath(QStringLiteral("kept.rtf"));
    answerSaves({{target, ReportFiles::Format::Rtf}});
    QVERIFY(window->save());
    // The saved file is removed, so that finding it at the end proves the write made by answering
    // Yes, not the earlier save.
    QFile::remove(target);
    window->document()->setModified(true);
    messages.answer = QMessageBox::Cancel;
    // Cancel keeps the window open with its changes, which lets the same window be closed again
    // below with the other answer.
    QVERIFY(!window->close());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The file was modified. Save changes?")});
    messages.answer = QMessageBox::Yes;
    // The answers for the save dialog are used up, so a dialog here would count as cancelled.
    // Closing succeeds because the report already has a name to be saved under.
    QVERIFY(window->close());
    QVERIFY(QFile::exists(target));
}

void TestReportWindow::closeWritesThePageSettings()
{
    SettingsStore &settings = m_run->settings;
    // No print settings are stored before the window closes, so what is read afterwards was
    // written by close().
    QVERIFY(!settings.keyExists(PrintSettings::key()));
    ReportWindow *window = makeReport();
    QCOMPARE(window->printSettings().leftMargin, 20);
    // printSettings() gives access to the window's own settings, so the assignment changes what
    // close() will write.
    window->printSettings().leftMargin = 12;
    QVERIFY(window->close());
    // The fallback 0 differs from both the default 20 and the new 12, so a key that was not
    // written could not pass. The next two checks show that unchanged settings are written as
    // well.
    QCOMPARE(settings.readInt(QStringLiteral("Print/LeftMargin"), 0), 12);
    QCOMPARE(settings.readString(QStringLiteral("Print/HeaderText")), QStringLiteral("- &p -"));
    QVERIFY(settings.contains(QStringLiteral("Print/PrintFooter")));
    // The next window starts from what the last one wrote.
    window = makeReport();
    QCOMPARE(window->printSettings().leftMargin, 12);

    // Settings that cannot be stored are reported; the window still closes.
    const QString file = m_run->backend.location();
    QVERIFY(QFile::remove(file));
    // A folder now stands where the settings file was, so opening it for writing fails whatever
    // rights the user running the test has.
    QVERIFY(QDir().mkpath(file));
    MessageRecorder messages;
    QVERIFY(window->close());
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.texts().first().contains(QLatin1String("could not be saved")), qPrintable(messages.texts().first()));
}

void TestReportWindow::textsFollowTheLanguage()
{
    ReportWindow *window = makeReport();
    // A language file of its own name: "Arabic.ln" exactly, then the same in lower case.
    auto languageFile = [this](const QString &name) {
        // A language file is a table with one row per text, the source text under Name and its
        // translation under Translated.
        DataTable t({{QStringLiteral("Name"), FieldType::WideString}, {QStringLiteral("Translated"), FieldType::WideString}});
        t.appendRow({QStringLiteral("Print"), QStringLiteral("T")});
        t.appendRow({QStringLiteral("Find Button"), QStringLiteral("Suchen")});
        t.appendRow({QStringLiteral("Cut"), QStringLiteral("Schneiden")});
        const QString path = QDir(m_run->dir.path()).filePath(name);
        writeDataPacketFile(path, t);
        return path;
    };
    LanguageTable language;
    QVERIFY(language.load(languageFile(QStringLiteral("Arabic.ln"))));
    setActiveTextSource(&language);
    window->translateTexts();
    // The second call must change nothing. Translating has to start from the original texts each
    // time; starting from "T..." it could miss the row for Print or add the dots twice.
    window->translateTexts();
    QCOMPARE(window->toolButton(ReportWindow::Tool::Print)->hint(), QStringLiteral("T"));
    // One row of the table serves two places: the button's hint is the bare translation, while the
    // menu item adds its dots to it.
    QCOMPARE(window->fileItem(ReportWindow::FileItem::Print)->property("caption").toString(), QStringLiteral("T..."));
    QCOMPARE(window->toolButton(ReportWindow::Tool::Find)->hint(), QStringLiteral("Suchen (F3)"));
    // Copies follow their source: the editor's context menu.
    const QString contextCut = window->editor()->contextMenu()->action(EditorCommand::Cut)->property("caption").toString();
    QCOMPARE(contextCut, QStringLiteral("Schneiden"));
    QCOMPARE(window->menuItem(EditorCommand::Cut)->property("caption").toString(), contextCut);
    QVERIFY(window->viewMenu()->item(ReadOnlyTextMenu::Cut)->text().startsWith(contextCut));
    QCOMPARE(window->menuItem(EditorCommand::Cut)->text(), QStringLiteral("Schneiden\tCtrl+X"));

    // "Arabic.ln" exactly: the headings of the report lose their italics, and new ones are made so.
    auto titleItalic = [window] {
        // At position 2 charFormat() describes the second character of the document, which belongs
        // to the heading the sample report opens with.
        QTextCursor c(window->document());
        c.setPosition(2);
        return c.charFormat().fontItalic();
    };
    QVERIFY(window->boldOnlyHeadings());
    QVERIFY(!titleItalic());
    // Text already in the report and the style for text still to come are checked apart, since
    // either could change without the other.
    QVERIFY(!window->textStyle(ReportStyles::Title).fontItalic());
    LanguageTable lower;
    // The rows are the same and the name differs in case alone. The rule for the headings goes by
    // the exact name, so their italics come back.
    QVERIFY(lower.load(languageFile(QStringLiteral("arabic.ln"))));
    setActiveTextSource(&lower);
    window->translateTexts();
    QVERIFY(titleItalic());
}

void TestReportWindow::tableItemsFollowTheCaret()
{
    ReportWindow *window = makeEditing({QStringLiteral("Before the table")});
    QVERIFY(window);
    RichTextView *view = window->editor()->activeView();
    QTextCursor end(view->document());
    // The table goes in after the paragraph, so the document's start stays outside it and serves
    // as the place without a table below.
    end.movePosition(QTextCursor::End);
    QTextTable *table = end.insertTable(2, 2);
    EditorMenu *context = window->editor()->contextMenu();
    QMenu *tableMenu = window->menu(ReportWindow::Menu::Table);
    using C = EditorCommand;
    // The commands that depend on a table at the caret. Insert Table is left out because it is
    // enabled in both places.
    const QList<C> twelve = {C::InsertRow, C::InsertColumn, C::DeleteRows, C::DeleteColumns, C::MergeCells,
                             C::SplitVertically, C::SplitHorizontally, C::CellAlignTop, C::CellAlignMiddle,
                             C::CellAlignBottom, C::CellColor, C::TableProperties};
    // The Table menu's command items (submenus and separators aside) that are enabled.
    auto enabledTableItems = [&] {
        emit tableMenu->aboutToShow();
        int enabled = 0;
        // Submenus are added to the list as they are met and read in turn. An item that opens a
        // submenu is not counted itself; its entries are.
        QList<QMenu *> pending{tableMenu};
        while (!pending.isEmpty())
            for (QAction *a : pending.takeFirst()->actions()) {
                if (a->menu())
                    pending.append(a->menu());
                else if (!a->isSeparator() && a->isEnabled())
                    ++enabled;
            }
        return enabled;
    };

    // A caret in one cell, with no further cells selected, gives Merge Cells nothing to join, so
    // it is the one command of the twelve that stays off.
    view->setTextCursor(table->cellAt(1, 1).firstCursorPosition());
    context->prepare();
    for (C command : twelve)
        QCOMPARE(context->action(command)->isEnabled(), command != C::MergeCells);
    QVERIFY(context->action(C::InsertTable)->isEnabled());
    // Eleven of the twelve listed commands and Insert Table make up this number.
    QCOMPARE(enabledTableItems(), 12); // all but Merge Cells

    view->moveCursor(QTextCursor::Start);
    context->prepare();
    for (C command : twelve)
        QVERIFY(!context->action(command)->isEnabled());
    QVERIFY(context->action(C::InsertTable)->isEnabled());
    QCOMPARE(enabledTableItems(), 1); // Insert Table only
    // run() is called directly, past the disabled menu items, so the commands themselves have to
    // refuse when the caret is in no table. Equal stored bytes show that neither text nor
    // formatting changed.
    const QByteArray before = window->editor()->store();
    for (C command : {C::DeleteRows, C::InsertColumn, C::MergeCells, C::CellColor})
        window->editor()->commands()->run(command);
    QCOMPARE(window->editor()->store(), before);
}

void TestReportWindow::findIsLiteralAndSaysNotFound()
{
    MessageRecorder messages;
    // Read as a regular expression, the text searched for below would be invalid because of its
    // open brackets; it can be found only when taken letter by letter.
    ReportWindow *window = makeEditing({QStringLiteral("plain words"), QStringLiteral("then a.*[(b and more")});
    QVERIFY(window);
    RichTextView *view = window->editor()->activeView();
    auto find = [&](const QString &text) {
        bool answered = false;
        // run() does not return while the modal dialog is open. The timer is therefore set before
        // it and fires in the dialog's own event loop, where it fills in the text and presses the
        // button.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<RichTextFindDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->textBox()->setEditText(text);
            dialog->findButton()->performClick();
            answered = true;
            // A dialog still open after the search has to be closed here, or run() would not
            // return and the test would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        QVERIFY(window->editor()->commands()->run(EditorCommand::Find));
        // A failed check inside the timer's lambda leaves that lambda alone; the flag carries the
        // outcome to the outside.
        QVERIFY(answered);
    };
    view->moveCursor(QTextCursor::Start);
    find(QStringLiteral(".*[("));
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral(".*[("));
    QVERIFY(messages.texts().isEmpty());

    // The earlier hit left a selection and moved the caret. Going back to the start clears the
    // selection and puts the whole text ahead of the search.
    view->moveCursor(QTextCursor::Start);
    find(QStringLiteral("absent"));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The search text was not found.")});
    QVERIFY(!view->textCursor().hasSelection());
}

QTEST_MAIN(TestReportWindow)
void TestReportWindow::editingPicturesFollowTheCaret()
{
    using RichText::ListKind;
    ReportWindow *window = makeEditing({"one", "two", "three", "four"});
    QVERIFY(window);
    RichTextView *view = window->editor()->activeView();
    QTextDocument *document = window->document();
    // Sets a fresh cursor at the start of the block, which also drops a selection left from an
    // earlier step.
    auto caretTo = [view, document](int block) { view->setTextCursor(QTextCursor(document->findBlockByNumber(block))); };
    // The result keeps the order of the list below, alignments first and then the two list tools,
    // and the comparisons rely on that order.
    auto latched = [window] {
        QList<ReportWindow::Tool> on;
        for (auto tool : {ReportWindow::Tool::AlignLeft, ReportWindow::Tool::Center, ReportWindow::Tool::AlignRight,
                          ReportWindow::Tool::Justify, ReportWindow::Tool::Bullets, ReportWindow::Tool::Numbering})
            if (window->toolButton(tool)->isLatched())
                on << tool;
        return on;
    };
    auto click = [window](ReportWindow::Tool tool) { QTest::mouseClick(window->toolButton(tool), Qt::LeftButton); };

    // Exactly one alignment picture is latched, the caret's.
    caretTo(0);
    click(ReportWindow::Tool::AlignRight);
    QCOMPARE(latched(), QList<ReportWindow::Tool>{ReportWindow::Tool::AlignRight});
    // Alignment belongs to the paragraph: the first one was set to the right, the second is still
    // at the left, so the latched picture has to change with the caret alone.
    caretTo(1);
    QCOMPARE(latched(), QList<ReportWindow::Tool>{ReportWindow::Tool::AlignLeft});

    // Bullets and Numbering show the caret's list; from a bulleted to a numbered paragraph
    // Numbering is on, and Bullets then makes that paragraph a bullet list.
    click(ReportWindow::Tool::Bullets);
    // The second and the fourth paragraph become lists of different kinds with a plain one between
    // them, so that moving the caret from one to the other has to swap the latched pictures.
    caretTo(3);
    click(ReportWindow::Tool::Numbering);
    caretTo(1);
    QCOMPARE(latched(), (QList<ReportWindow::Tool>{ReportWindow::Tool::AlignLeft, ReportWindow::Tool::Bullets}));
    caretTo(3);
    QCOMPARE(latched(), (QList<ReportWindow::Tool>{ReportWindow::Tool::AlignLeft, ReportWindow::Tool::Numbering}));
    click(ReportWindow::Tool::Bullets);
    QCOMPARE(RichText::listKindAt(view->textCursor()), ListKind::Bullets);
    QCOMPARE(latched(), (QList<ReportWindow::Tool>{ReportWindow::Tool::AlignLeft, ReportWindow::Tool::Bullets}));

    // Ctrl+B flips from the caret's style: bold at the caret on a partly bold selection clears it.
    const int three = document->findBlockByNumber(2).position();
    QTextCursor bold(document);
    bold.setPosition(three);
    // In "three" the letters "thr" are made bold, and the "ee" after them stays plain.
    bold.setPosition(three + 3, QTextCursor::KeepAnchor);
    QTextCharFormat heavy;
    heavy.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(heavy);
    QTextCursor selection(document);
    // The anchor is after the last letter and the caret after the first, so "hree" is selected
    // backwards. The format at the caret is that of the bold "t", so Ctrl+B takes bold away from
    // the whole selection, though its "ee" was plain.
    selection.setPosition(three + 5);
    selection.setPosition(three + 1, QTextCursor::KeepAnchor);   // the caret after a bold letter
    view->setTextCursor(selection);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    // Each position stands for the letter before it, so these four are exactly the selected
    // "hree". The bold "t" lies outside the selection and is not checked.
    for (int end = three + 2; end <= three + 5; ++end) {
        QTextCursor at(document);
        at.setPosition(end);
        QVERIFY(at.charFormat().fontWeight() != QFont::Bold);
    }

    // Date keys act only while editing.
    caretTo(0);
    const QString before = document->toPlainText();
    window->setViewMode(true);
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(document->toPlainText(), before);
    window->setViewMode(false);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    // Just the growth of the text is checked, not the wording that the key inserts.
    QVERIFY(document->toPlainText().size() > before.size());
}

void TestReportWindow::paletteAndRulerInEditMode()
{
    ReportWindow *window = makeEditing({"a\tb\tc"});
    QVERIFY(window);
    RichTextView *view = window->editor()->activeView();
    view->moveCursor(QTextCursor::Start);

    // The palette hangs right-aligned one pixel under its picture, which stays latched meanwhile.
    ImageButton *fontColor = window->toolButton(ReportWindow::Tool::FontColor);
    QVERIFY(fontColor->isEnabled());
    QTest::mouseClick(fontColor, Qt::LeftButton);
    ColorPalettePopup *palette = ColorPalettePopup::instance();
    QVERIFY(palette);
    QVERIFY(fontColor->isLatched());
    // The point just past the button's lower right pixel. For a button of 24 by 22 pixels at (100,
    // 50) it is (124, 72), so the palette has to end at x 124 and begin at y 73.
    const QPoint corner = fontColor->mapToGlobal(QPoint(fontColor->width(), fontColor->height()));
    QCOMPARE(palette->x() + palette->width(), corner.x());
    QCOMPARE(palette->y(), corner.y() + 1);
    // The text is selected after the palette has opened, so the colour has to go to the selection
    // at the moment of choosing, not to the one at opening.
    view->selectAll();
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->cellRect(4, 0).center());
    QVERIFY(!ColorPalettePopup::instance());
    QVERIFY(!fontColor->isLatched());
    QTextCursor first(window->document());
    // Position 1 gives the format of the first character.
    first.setPosition(1);
    QCOMPARE(first.charFormat().foreground().color(), QColor(255, 0, 0));

    // The ruler: over the view while editing, hidden in the view; its tab menu from a right click
    // on a tab's mark, at most five pixels right of its left edge.
    Ruler *ruler = window->editor()->formatting()->ruler();
    QVERIFY(ruler);
    QVERIFY(ruler->isVisibleTo(window));
    view->moveCursor(QTextCursor::Start);
    RichText::changeParagraphs(view->textCursor(), [](QTextBlockFormat &f) {
        RichText::setRulerTabs(f, {{40, RichText::TabAlign::Left}, {100, RichText::TabAlign::Left}});
    });
    QSignalSpy menuAsked(ruler, &Ruler::tabMenuRequested);
    // Tab number 1 is the second of the two just set, the one at 100, since the numbers start at
    // 0.
    const int left = ruler->tabStopLeft(1);
    // Six pixels from the mark's left edge miss it and three hit it, on either side of the limit
    // of five. The release alone is sent, which is what the ruler acts on.
    QTest::mouseRelease(ruler, Qt::RightButton, {}, QPoint(left + 6, 15));
    QCOMPARE(menuAsked.count(), 0);
    QTest::mouseRelease(ruler, Qt::RightButton, {}, QPoint(left + 3, 15));
    QCOMPARE(menuAsked.count(), 1);
    QTRY_VERIFY(window->editor()->rulerMenu()->isVisible());
    // An open popup would take the mouse and keyboard input that follows, so the menu is closed
    // before the mode changes.
    window->editor()->rulerMenu()->close();

    window->setViewMode(true);
    QVERIFY(!ruler->isVisibleTo(window));
    QVERIFY(!window->toolButton(ReportWindow::Tool::FontColor)->isVisibleTo(window));
    // Hiding the button is not enough: the command itself refuses in the view, returns false and
    // opens no palette.
    QVERIFY(!window->editor()->commands()->run(EditorCommand::FontColor));
    QVERIFY(!ColorPalettePopup::instance());
}

namespace {
// Takes the place of whatever would open a link and keeps the first text it is given, in order of
// the calls, so that following can be checked without leaving the test.
struct LinkRecorder : LinkFollower
{
    QStringList followed;
    void followLink(const QString &text, const QString &) override { followed << text; }
};
} // namespace

void TestReportWindow::linksFollowAsTheModeSays()
{
    LinkRecorder links;
    m_run->context.hooks().setLinkFollower(&links);
    ReportWindow *window = makeEditing({"see "});
    QVERIFY(window);
    RichTextView *view = window->editor()->activeView();
    view->moveCursor(QTextCursor::End);
    view->setFocus();

    // Typed addresses become links on Space and Enter while editing.
    QTest::keyClicks(view, QStringLiteral("www.x.org "));
    QTest::keyClicks(view, QStringLiteral("(a@b.cz)"));
    QTest::keyClick(view, Qt::Key_Return);
    const QTextBlock first = window->document()->firstBlock();
    // The web address begins at offset 4, so 5 lies inside it; the mail address begins at 15,
    // after the bracket, so 16 lies inside that one.
    const std::optional<RichText::TextItem> web = RichText::textItemAt(window->document(), first.position() + 5);
    QVERIFY(web && web->jump);
    QCOMPARE(web->tag, QStringLiteral("www.x.org"));
    const std::optional<RichText::TextItem> mail = RichText::textItemAt(window->document(), first.position() + 16);
    QVERIFY(mail && mail->jump);
    // The brackets stay out of the link, and "mailto:" is put before a mail address, whereas the
    // web address is kept as typed.
    QCOMPARE(mail->tag, QStringLiteral("mailto:a@b.cz"));

    QTextCursor at(window->document());
    at.setPosition(first.position() + 6);
    // cursorRect() is in viewport coordinates, so the clicks below are sent to the viewport and
    // not to the view.
    const QPoint onLink = view->cursorRect(at).center();
    // Editing: a plain click places the caret, Ctrl+click follows.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onLink);
    QVERIFY(links.followed.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    QCOMPARE(links.followed, QStringList{QStringLiteral("www.x.org")});

    // The view: a plain click follows; typing makes no links.
    window->setViewMode(true);
    QVERIFY(view->plainClickFollowsLinks());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onLink);
    // The second entry comes from the plain click. The same point is used as before, so the mode
    // alone makes the difference.
    QCOMPARE(links.followed.size(), 2);
    window->setViewMode(false);
    QVERIFY(!view->plainClickFollowsLinks());
    // The hooks hold the address of a local object, while the context lives on until cleanup(), so
    // the recorder is taken out before this function ends.
    m_run->context.hooks().setLinkFollower(nullptr);
}

void TestReportWindow::spellingStartsOnlyWhenSwitchedOnHere()
{
    QTemporaryDir dir;
    SettingsStore &settings = m_run->context.settings();
    // The dictionary's name is stored before startUp(), because the service works from these
    // settings.
    settings.writeString(QStringLiteral("SpellCheck/Dictionary"), QStringLiteral("test"));
    SpellingService service(settings, dir.path(), dir.path(), spellingFixtureFolders());
    SpellingService::setActive(&service);
    QVERIFY(service.startUp());
    QVERIFY(service.setAutomaticSpellChecking(true));
    // Lists the marked words in document order. A mark's start and length count within its own
    // block, so they are applied to the block's text and not to the whole document's.
    auto marked = [](const QTextDocument *document) {
        QStringList out;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (const SpellingHighlighter::Mark &mark : SpellingHighlighter::marksOf(block))
                out.append(block.text().mid(mark.start, mark.length));
        return out;
    };

    // Switched on elsewhere: the built report and typing in it stay unmarked.
    ReportWindow *window = makeEditing({"teh cat xqzj"});
    QVERIFY(window);
    EditorSpelling *spelling = window->editor()->spelling();
    QVERIFY(spelling);
    RichTextView *view = window->editor()->activeView();
    view->moveCursor(QTextCursor::End);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral(" zat"));
    // Marking could come late, through queued events. The second round takes in what the first one
    // has posted, so that an unmarked text here means more than a check made too early.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!spelling->isMarking());

    // The Tools item writes the setting and marks or clears at once.
    QAction *automatic = window->menuItem(EditorCommand::AutomaticSpellCheck);
    // Checking is already on in the service, so the first trigger switches it off and stores 0;
    // the second stores 1 and starts the marking in this window. The fallback -1 would show a
    // setting that was not written.
    automatic->trigger();
    QCOMPARE(settings.readInt(QStringLiteral("Main/Spell-checking"), -1), 0);
    automatic->trigger();
    QCOMPARE(settings.readInt(QStringLiteral("Main/Spell-checking"), -1), 1);
    QVERIFY(spelling->isMarking());
    // Text from the building of the report and text typed later are both marked. Of the four words
    // "cat" alone is known to the dictionary.
    QCOMPARE(marked(window->document()), (QStringList{"teh", "xqzj", "zat"}));

    // A word without suggestions.
    const int xqzj = window->document()->toPlainText().indexOf(QLatin1String("xqzj"));
    QTextCursor at(window->document());
    at.setPosition(xqzj + 1);
    // The point is taken one letter into the word, so the menu is prepared for that word and not
    // for the space before it.
    QMenu *popup = spelling->preparePopup(view, view->cursorRect(at).center());
    QVERIFY(popup);
    const QList<QAction *> items = popup->actions();
    // With no suggestion to offer, a disabled line takes their place at the top, so the separator
    // and the two commands still follow.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0)->text(), QStringLiteral("(no suggestions)"));
    QVERIFY(!items.at(0)->isEnabled());
    QVERIFY(items.at(1)->isSeparator());
    QCOMPARE(items.at(2)->text(), QStringLiteral("Add to Dictionary"));
    QCOMPARE(items.at(3)->text(), QStringLiteral("Ignore All"));

    // Leaving edit mode clears the marks; F7 and Shift+F7 do nothing in the view.
    window->setViewMode(true);
    QVERIFY(!spelling->isMarking());
    QVERIFY(marked(window->document()).isEmpty());
    // The commands are run directly and must return false in the view, so the refusal does not
    // rest on a key or a menu item being off.
    QVERIFY(!window->editor()->commands()->run(EditorCommand::SpellCheck));
    QVERIFY(!window->editor()->commands()->run(EditorCommand::Thesaurus));

    // The service is a local object and would be gone by the time cleanup() runs, so the window
    // that uses it is deleted here first. m_window is null afterwards, and the delete in cleanup()
    // does nothing.
    delete m_window;
    SpellingService::setActive(nullptr);
}

// A right click on a marked word opens the spelling menu; once it has closed, a right click
// elsewhere opens the edit menu again, and on a marked word the spelling menu again. A right
// click outside an open menu closes it and opens the menu of the place clicked.
void TestReportWindow::spellingMenuThenTheEditMenu()
{
    QTemporaryDir dir;
    SettingsStore &settings = m_run->context.settings();
    settings.writeString(QStringLiteral("SpellCheck/Dictionary"), QStringLiteral("test"));
    SpellingService service(settings, dir.path(), dir.path(), spellingFixtureFolders());
    SpellingService::setActive(&service);
    QVERIFY(service.startUp());
    ReportWindow *window = makeEditing({"teh cat xqzj"});
    QVERIFY(window);
    QAction *automatic = window->menuItem(EditorCommand::AutomaticSpellCheck);
    automatic->trigger();
    // The item flips whatever state is stored. If the first trigger has switched checking off, the
    // second is needed to have the words marked.
    if (!window->editor()->spelling()->isMarking())
        automatic->trigger();
    QVERIFY(window->editor()->spelling()->isMarking());
    RichTextView *view = window->editor()->activeView();
    // Sends the context menu event itself, at a point one letter into the word. sendEvent()
    // returns while the menu is still up, so the menu can be read as the active popup; the result
    // is null when none has opened.
    auto rightClickOn = [&](const QString &word) -> QMenu * {
        QTextCursor at(window->document());
        at.setPosition(window->document()->toPlainText().indexOf(word) + 1);
        const QPoint pos = view->cursorRect(at).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    // Closes the menu in one of two ways, by Escape or by code, and delivers pending events, so
    // that the state left behind by either way is the one the next click meets. True means that no
    // popup is left at all.
    auto closed = [](QMenu *menu, bool byKey) {
        if (byKey)
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            menu->close();
        QCoreApplication::processEvents();
        return !QApplication::activePopupWidget();
    };
    // The edit menu is one lasting object of the editor and is recognised by its address, whereas
    // the spelling menu is recognised by its object name.
    const QMenu *editMenu = window->editor()->contextMenu();
    // The whole round is made twice, once for each way of closing, because a trace left by either
    // could send the next right click to the wrong menu.
    for (const bool byKey : {true, false}) {
        QMenu *spell = rightClickOn(QStringLiteral("teh"));
        QVERIFY(spell);
        QCOMPARE(spell->objectName(), QStringLiteral("spellPopup"));
        QVERIFY(closed(spell, byKey));
        QMenu *edit = rightClickOn(QStringLiteral("cat"));
        QCOMPARE(edit, editMenu);
        QVERIFY(closed(edit, byKey));
        QCOMPARE(rightClickOn(QStringLiteral("xqzj"))->objectName(), QStringLiteral("spellPopup"));
        QVERIFY(closed(qobject_cast<QMenu *>(QApplication::activePopupWidget()), byKey));
    }
    // The right click that closes a menu opens the one of the place clicked.
    // Near the top of the word (`down` pixels under it): above the open menu, which opens where
    // the word before was clicked.
    auto globalOf = [&](const QString &word, int down) {
        QTextCursor at(window->document());
        at.setPosition(window->document()->toPlainText().indexOf(word) + 1);
        const QRect rect = view->cursorRect(at);
        return view->viewport()->mapToGlobal(QPoint(rect.center().x(), rect.top() + down));
    };
    auto rightPressWhileUp = [&](const QString &word, int down) -> QMenu * {
        auto *up = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!up)
            return nullptr;
        // While a popup is open it receives the mouse presses, also those outside it. The press is
        // therefore sent to the menu, with the word's place converted to the menu's own
        // coordinates.
        QTest::mousePress(up, Qt::RightButton, {}, up->mapFromGlobal(globalOf(word, down)));
        QCoreApplication::processEvents();
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    QCOMPARE(rightClickOn(QStringLiteral("teh"))->objectName(), QStringLiteral("spellPopup"));
    QCOMPARE(rightPressWhileUp(QStringLiteral("cat"), 1), editMenu);
    // Each press has to lie above the menu that is open. The first menu opened at mid-height of
    // the line, so one pixel under the top is free; the next opened at that pixel, which leaves
    // offset 0 for this press.
    QCOMPARE(rightPressWhileUp(QStringLiteral("xqzj"), 0)->objectName(), QStringLiteral("spellPopup"));
    QVERIFY(closed(qobject_cast<QMenu *>(QApplication::activePopupWidget()), true));

    // A suggestion taken: the word is replaced, and the edit menu follows on the next click.
    QMenu *spell = rightClickOn(QStringLiteral("teh"));
    QVERIFY(spell);
    QVERIFY(!spell->actions().isEmpty());
    // trigger() carries out the suggestion but does not close the menu, so close() follows, and
    // the events are processed before the next right click.
    spell->actions().first()->trigger();
    spell->close();
    QCoreApplication::processEvents();
    // The word's place is looked up afresh in the text, so it does not matter that the replacement
    // before it may have another length.
    QCOMPARE(rightClickOn(QStringLiteral("cat")), editMenu);
    QVERIFY(closed(const_cast<QMenu *>(editMenu), true));

    // As in the test before, the window goes first, while the service it uses still exists.
    delete m_window;
    SpellingService::setActive(nullptr);
}

#include "tst_reportwindow.moc"
