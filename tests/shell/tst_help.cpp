/*
 * Checks that help topics lead to existing pages and that a failure is told to the user.
 * HelpService turns a context number into a page, the functions from the help UI open it through
 * the FakeShell, and the tests read the recorded URLs. Message boxes are caught by an interceptor
 * set before each test and removed after it, so none waits for a click.
 */
#include "shell/helpservice.h"
#include "shell/language.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"

#include "../support/fakeshell.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // The interceptor captures this test object, so it must not stay installed beyond the test.
    void cleanup() { setMessageInterceptor({}); }
    void everyContextHasABuiltPage();
    void opensPage_data();
    void opensPage();
    void failureShowsMessage_data();
    void failureShowsMessage();
    void f1OpensWindowTopic();

private:
    // The two literals are joined at compile time, so the macro has to expand to a string literal.
    QString helpDir() const { return QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"); }
    QList<ShownMessage> m_shown;
};

void TestHelp::init()
{
    m_shown.clear();
    setMessageInterceptor([this](const ShownMessage &m) { m_shown << m; return QMessageBox::Ok; });
}

void TestHelp::everyContextHasABuiltPage()
{
    QVERIFY(QFileInfo(QDir(helpDir()).filePath(HelpService::startPage())).isFile());
    // Goes from the service's own list to the files: a number without a built page fails here,
    // with the number in the output.
    for (int n : HelpService::contextNumbers())
        QVERIFY2(QFileInfo(QDir(helpDir()).filePath(HelpService::pageOf(n))).isFile(), qPrintable(QString::number(n)));
    // The numbers the windows use.
    for (int n : {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 17, 19, 20, 21, 22, 23, 24, 26, 27, 31, 32, 34, 35, 38, 39,
                  40, 41, 43, 44, 45, 47, 48, 49, 50, 51, 52})
        QVERIFY2(!HelpService::pageOf(n).isEmpty(), qPrintable(QString::number(n)));
}

void TestHelp::opensPage_data()
{
    QTest::addColumn<int>("context"); // -1: Contents
    QTest::addColumn<QString>("page");
    QTest::newRow("appointments") << 1 << "appointments.html";
    QTest::newRow("restore") << 39 << "restore.html";
    QTest::newRow("contents") << -1 << "index.html";
}

void TestHelp::opensPage()
{
    QFETCH(int, context);
    QFETCH(QString, page);
    FakeShell shell;
    HelpService help(helpDir(), shell);
    QVERIFY(context < 0 ? showHelpContents(nullptr, help) : showHelpTopic(nullptr, help, context));
    QCOMPARE(shell.urls.size(), 1);
    QCOMPARE(shell.urls[0], QUrl::fromLocalFile(QDir(helpDir()).absoluteFilePath(page)));
    QVERIFY(m_shown.isEmpty());
}

void TestHelp::failureShowsMessage_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<bool>("shellFails");
    // 2 is not among the numbers in everyContextHasABuiltPage(), and here it must lead to no page.
    QTest::newRow("unknown context") << 2 << false << false;
    QTest::newRow("no help folder") << 1 << true << false;
    QTest::newRow("desktop cannot open") << 1 << false << true;
}

void TestHelp::failureShowsMessage()
{
    QFETCH(int, context);
    QFETCH(bool, missingFolder);
    QFETCH(bool, shellFails);
    QTemporaryDir empty;
    FakeShell shell;
    shell.succeed = !shellFails;
    // The temporary folder exists but holds no pages, so it is the page that cannot be found.
    HelpService help(missingFolder ? empty.path() : helpDir(), shell);
    QVERIFY(!showHelpTopic(nullptr, help, context));
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Cannot open file."));
    QCOMPARE(m_shown[0].kind, MessageKind::Warning);
    QVERIFY(m_shown[0].messageBoxUp);
    // The shell is asked only when the page was found. An unknown number or a missing page must be
    // noticed before that, leaving no URL.
    QCOMPARE(shell.urls.size(), shellFails ? 1 : 0);
}

void TestHelp::f1OpensWindowTopic()
{
    FakeShell shell;
    HelpService help(helpDir(), shell);
    QWidget window;
    // Topic 32 belongs to today.html, which the URL must end with after F1.
    installHelpKey(&window, help, 32);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(shell.urls.size(), 1);
    QVERIFY(shell.urls[0].path().endsWith(QStringLiteral("/today.html")));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
