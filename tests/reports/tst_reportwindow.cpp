#include "reportsample.h"

#include "controls/imagebutton.h"
#include "data/datapacket.h"
#include "../support/fakeclock.h"
#include "../support/messagerecorder.h"
#include "reports/ui/reportwindow.h"
#include "richtext/ui/editormenus.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtextview.h"
#include "shell/languagetable.h"
#include "shell/ui/printdialogs.h"
#include "../support/testcontext.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextDocument>

class TestReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneWindowBuiltAsAView();
    void viewAndEditModes();
    void saveForcesTheExtension_data();
    void saveForcesTheExtension();
    void htmlHasTitlePicturesAndLinkRule();
    void failedWriteIsReported();
    void overwriteNoReturnsToTheDialog();
    void closeAsksOnlyAfterASave();
    void closeWritesThePageSettings();
    void textsFollowTheLanguage();

private:
    ReportWindow *makeReport();
    // The next answers of the save dialog: (name, format); an empty name cancels.
    void answerSaves(QList<std::pair<QString, ReportFiles::Format>> answers);

    FakeClock m_clock;
    std::unique_ptr<TestContext> m_run;
    QPointer<ReportWindow> m_window;
    QList<std::pair<QString, ReportFiles::Format>> m_answers;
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
    delete m_window;
    setActiveTextSource(nullptr);
    m_run.reset();
}

ReportWindow *TestReportWindow::makeReport()
{
    m_window = ReportWindow::create(&m_run->context, nullptr);
    QTextCursor cursor = m_window->beginReport();
    buildSampleReport(cursor, 5);
    m_window->finishReport();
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

void TestReportWindow::answerSaves(QList<std::pair<QString, ReportFiles::Format>> answers)
{
    m_answers = std::move(answers);
}

void TestReportWindow::oneWindowBuiltAsAView()
{
    ReportWindow *window = makeReport();
    QCOMPARE(ReportWindow::current(), window);
    QCOMPARE(ReportWindowRegistry::current(), window);
    QCOMPARE(ReportWindow::create(&m_run->context, nullptr), window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->parentWidget());
    QCOMPARE(window->windowTitle(), QStringLiteral("Ambrell - print preview"));
    QVERIFY(window->minimumWidth() >= 688);
    QVERIFY(window->isViewMode());
    QVERIFY(!window->document()->isModified());
    QVERIFY(!window->document()->isUndoAvailable());
    QCOMPARE(window->editor()->activeView()->textCursor().position(), 0);
    QVERIFY(window->statusLabel()->text().isEmpty());
    // Refused while open; the window goes with its close.
    MessageRecorder messages;
    QVERIFY(refuseWhileReportOpen(nullptr));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Please close the print preview window.")});
    QVERIFY(window->close());
    QVERIFY(!ReportWindow::current());
}

void TestReportWindow::viewAndEditModes()
{
    ReportWindow *window = makeReport();
    RichTextView *view = window->editor()->activeView();
    auto visibleBar = [window] {
        QStringList titles;
        for (QAction *a : window->menuBar()->actions())
            if (a->isVisible())
                titles << a->menu()->title();
        return titles;
    };
    QCOMPARE(visibleBar(), (QStringList{"File", "Edit"}));
    QMenu *edit = window->menu(ReportWindow::Menu::Edit);
    emit edit->aboutToShow();
    QVERIFY(!window->menuItem(EditorCommand::Undo)->isEnabled());
    QVERIFY(!window->menuItem(EditorCommand::Cut)->isEnabled());
    QVERIFY(!window->menuItem(EditorCommand::Paste)->isEnabled());
    QVERIFY(window->menuItem(EditorCommand::Copy)->isEnabled());
    QVERIFY(!window->toolButton(ReportWindow::Tool::Font)->isVisibleTo(window));
    QVERIFY(window->toolButton(ReportWindow::Tool::Print)->isVisibleTo(window));
    QCOMPARE(window->menuItem(EditorCommand::Undo)->property("caption").toString(), QStringLiteral("Undo"));
    QVERIFY(window->menuItem(EditorCommand::Undo)->text().endsWith(QLatin1String("\tCtrl+Z")));

    // Keys are inert in the view.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    view->setFocus();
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
    QCOMPARE(visibleBar(), (QStringList{"File", "Edit", "Insert", "Format", "Table", "Tools"}));
    QVERIFY(window->toolButton(ReportWindow::Tool::Find)->isVisibleTo(window));
    QVERIFY(!window->toolButton(ReportWindow::Tool::FontColor)->isEnabled());
    QMenu *table = window->menu(ReportWindow::Menu::Table);
    emit table->aboutToShow();
    QVERIFY(window->menuItem(EditorCommand::InsertTable)->isEnabled());
    QVERIFY(!window->menuItem(EditorCommand::MergeCells)->isEnabled());
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("xyz"));
    QVERIFY(window->document()->toPlainText().startsWith(QLatin1String("xyz")));
    window->menuItem(EditorCommand::Undo)->trigger();
    QCOMPARE(window->document()->toPlainText(), before);
    QVERIFY(window->toolButton(ReportWindow::Tool::EditMode)->isLatched());
}

void TestReportWindow::saveForcesTheExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("written");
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
    QCOMPARE(window->reportFileName(), folder.filePath(written));
    QCOMPARE(window->statusLabel()->text(), QDir::toNativeSeparators(folder.filePath(written)));
    QVERIFY(!window->document()->isModified());
    // The next Save writes there without asking; a cancelled Save As keeps the name.
    QVERIFY(window->save());
    QVERIFY(!window->saveAs());
    QCOMPARE(m_asked, 2);
    QCOMPARE(window->reportFileName(), folder.filePath(written));
}

void TestReportWindow::htmlHasTitlePicturesAndLinkRule()
{
    ReportWindow *window = makeReport();
    const QDir folder(m_run->dir.path());
    answerSaves({{folder.filePath(QStringLiteral("week")), ReportFiles::Format::Html}});
    QVERIFY(window->save());
    QFile file(folder.filePath(QStringLiteral("week.htm")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(QLatin1String("<title>Ambrell Report</title>")));
    QVERIFY(!html.contains(QLatin1String("AmbrDB-")));
    QVERIFY(html.contains(QLatin1String("href=\"https://example.org/\"")));
    QVERIFY(html.contains(QLatin1String("href=\"ambrdb-4-7\"")));
    QVERIFY(html.contains(QLatin1String("src=\"images/week_1.png\"")));
    QVERIFY(html.contains(QLatin1String("width=\"64\"")));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("images/week_1.png"))));
}

void TestReportWindow::failedWriteIsReported()
{
    ReportWindow *window = makeReport();
    const QString target = QDir(m_run->dir.path()).filePath(QStringLiteral("missing/report.rtf"));
    answerSaves({{target, ReportFiles::Format::Rtf}});
    window->document()->setModified(true);
    MessageRecorder messages;
    QVERIFY(!window->save());
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("The file %1 could not be saved.").arg(QDir::toNativeSeparators(target))});
    QVERIFY(window->document()->isModified());
    QVERIFY(!QFile::exists(target));
}

void TestReportWindow::overwriteNoReturnsToTheDialog()
{
    ReportWindow *window = makeReport();
    const QString existing = QDir(m_run->dir.path()).filePath(QStringLiteral("old.rtf"));
    QFile old(existing);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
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
    QFile::remove(target);
    window->document()->setModified(true);
    messages.answer = QMessageBox::Cancel;
    QVERIFY(!window->close());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("The file was modified. Save changes?")});
    messages.answer = QMessageBox::Yes;
    QVERIFY(window->close());
    QVERIFY(QFile::exists(target));
}

void TestReportWindow::closeWritesThePageSettings()
{
    SettingsStore &settings = m_run->settings;
    QVERIFY(!settings.keyExists(PrintSettings::key()));
    ReportWindow *window = makeReport();
    QCOMPARE(window->printSettings().leftMargin, 20);
    window->printSettings().leftMargin = 12;
    QVERIFY(window->close());
    QCOMPARE(settings.readInt(QStringLiteral("Print/LeftMargin"), 0), 12);
    QCOMPARE(settings.readString(QStringLiteral("Print/HeaderText")), QStringLiteral("- &p -"));
    QVERIFY(settings.contains(QStringLiteral("Print/PrintFooter")));
    // The next window starts from what the last one wrote.
    window = makeReport();
    QCOMPARE(window->printSettings().leftMargin, 12);

    // Settings that cannot be stored are reported; the window still closes.
    const QString file = m_run->backend.location();
    QVERIFY(QFile::remove(file));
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
    window->translateTexts();
    QCOMPARE(window->toolButton(ReportWindow::Tool::Print)->hint(), QStringLiteral("T"));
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
        QTextCursor c(window->document());
        c.setPosition(2);
        return c.charFormat().fontItalic();
    };
    QVERIFY(window->boldOnlyHeadings());
    QVERIFY(!titleItalic());
    QVERIFY(!window->textStyle(ReportStyles::Title).fontItalic());
    LanguageTable lower;
    QVERIFY(lower.load(languageFile(QStringLiteral("arabic.ln"))));
    setActiveTextSource(&lower);
    window->translateTexts();
    QVERIFY(titleItalic());
}

QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
