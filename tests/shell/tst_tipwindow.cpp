/*
 * Drives the tip window with clicks and keys, and checks the tip shown, the settings stored and
 * the help page opened. Before every test or data row, init sets up a new ini file, store and help
 * service; a fake shell records the URLs, and an interceptor records message boxes in place of
 * showing them. The stored number is that of the tip last shown, so a window opens on the one
 * after it, and 7 wraps to 1.
 */
#include "shell/helpservice.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/tipofday.h"
#include "shell/ui/linklabel.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/tipwindow.h"
#include "controls/picturebutton.h"

#include "../support/fakeshell.h"

#include <QCheckBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Knows a single key. For others it returns a null string, and the window then keeps its English
// text, as languageSwitchShowsTipAgain checks.
class OneTranslation final : public TextSource
{
public:
    QString translation(const QString &key) const override
    {
        return key == QLatin1String("Tip 1") ? QStringLiteral("Tipp eins") : QString();
    }
};
} // namespace

class TestTipWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tipShownAtOpening_data();
    void tipShownAtOpening();
    void arrowsWrapAround();
    void tipsPagedByKeyboard();
    void closingStoresTipAndCheckBox();
    void firstRunStartsAtTipOne();
    void helpOfTheTipShown_data();
    void helpOfTheTipShown();
    void helpFailureLeavesFlagDown();
    void separatorShading();
    void languageSwitchShowsTipAgain();

private:
    // The unique_ptr deletes the window when the test ends, which suits tests that leave it open.
    // Tests that close the window use a bare pointer instead, since closing already frees it and a
    // second delete would follow.
    std::unique_ptr<TipWindow> openWindow() { return std::make_unique<TipWindow>(*m_store, *m_help); }
    // Reads with a QSettings of its own rather than through m_store, so the check does not lean on
    // the store's own reading. A missing key gives an invalid QVariant.
    QVariant stored(const char *path)
    {
        return QSettings(m_ini, QSettings::IniFormat).value(QLatin1String(path));
    }

    QTemporaryDir m_dir;
    QString m_ini;
    // Members are destroyed in reverse order of declaration, so the store goes before the backend
    // it was built on, and the help service before the shell it was given.
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_store;
    FakeShell m_shell;
    std::unique_ptr<HelpService> m_help;
    QList<ShownMessage> m_shown;
};

void TestTipWindow::init()
{
    // Counts on through the whole run, so the tests share m_dir without one reading what another
    // has stored.
    static int n = 0;
    m_ini = m_dir.filePath(QStringLiteral("settings%1.ini").arg(++n));
    m_backend = std::make_unique<IniSettingsBackend>(m_ini);
    m_store = std::make_unique<SettingsStore>(*m_backend);
    // The shell is one object for all tests, so its recorded URLs must be emptied here;
    // helpOfTheTipShown expects exactly one.
    m_shell.urls.clear();
    // The macro has to expand to a string literal, as it is joined with "/help" at compile time.
    m_help = std::make_unique<HelpService>(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), m_shell);
    m_shown.clear();
    // Answers a message box with Ok at once, so that no test blocks on a modal dialog, and keeps
    // the message for the checks.
    setMessageInterceptor([this](const ShownMessage &m) { m_shown << m; return QMessageBox::Ok; });
}

// Qt Test calls this after a failed test too. The interceptor captures this object, and the text
// source may be a local of the test, so neither may stay registered for the next one.
void TestTipWindow::cleanup()
{
    setMessageInterceptor({});
    setActiveTextSource(nullptr);
}

void TestTipWindow::tipShownAtOpening_data()
{
    QTest::addColumn<QVariant>("tipNumber"); // invalid: missing
    QTest::addColumn<QVariant>("showTips");
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("missing") << QVariant() << QVariant() << 1 << true;
    QTest::newRow("0") << QVariant(0) << QVariant(1) << 1 << true;
    QTest::newRow("1") << QVariant(1) << QVariant(0) << 2 << false;
    QTest::newRow("6") << QVariant(6) << QVariant() << 7 << true;
    QTest::newRow("7 wraps") << QVariant(7) << QVariant(1) << 1 << true;
    // A damaged number falls back to tip 1; it is neither wrapped nor added to. Wrapping would
    // turn 8 into tip 2, and adding one would turn -3 into -2.
    QTest::newRow("8 damaged") << QVariant(8) << QVariant() << 1 << true;
    QTest::newRow("negative") << QVariant(-3) << QVariant() << 1 << true;
    QTest::newRow("not a number") << QVariant(QStringLiteral("x")) << QVariant() << 1 << true;
}

void TestTipWindow::tipShownAtOpening()
{
    QFETCH(QVariant, tipNumber);
    QFETCH(QVariant, showTips);
    QFETCH(int, tip);
    QFETCH(bool, ticked);
    // An invalid QVariant means that the key is not written at all, so the window has to use its
    // defaults: tip 1 and a ticked box.
    if (tipNumber.isValid())
        m_store->backend().setValue(QStringLiteral("Main/TipNumber"), tipNumber);
    if (showTips.isValid())
        m_store->backend().setValue(QStringLiteral("Main/ShowTips"), showTips);
    QVERIFY(m_store->commit());

    const auto window = openWindow();
    QCOMPARE(window->tipIndex(), tip);
    QCOMPARE(window->shownText(), TipOfTheDay::text(tip));
    QCOMPARE(window->showTipsChecked(), ticked);
}

void TestTipWindow::arrowsWrapAround()
{
    const auto window = openWindow();
    window->show();
    QCOMPARE(window->tipIndex(), 1);
    auto arrows = window->findChildren<PictureButton *>();
    QCOMPARE(arrows.size(), 2);
    // The order of findChildren says nothing about the layout, so the position decides: the left
    // button is the previous arrow, the right one the next.
    PictureButton *previous = arrows[0]->x() < arrows[1]->x() ? arrows[0] : arrows[1];
    PictureButton *next = previous == arrows[0] ? arrows[1] : arrows[0];

    const QPoint before = previous->pos();
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(previous->pos(), before); // sank while pressed, back after
    // There is no tip before 1, so going back wraps to the last one, 7. The click on next then
    // wraps forward to 1, and another makes the plain step to 2.
    QCOMPARE(window->tipIndex(), 7);
    QVERIFY(window->shownText().startsWith("If you are interested in Ambrell updates"));
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window->tipIndex(), 1);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(window->tipIndex(), 2);
    QVERIFY(window->shownText().contains("\"Show as sticker\""));
}

void TestTipWindow::tipsPagedByKeyboard()
{
    const auto window = openWindow();
    window->show();
    window->activateWindow();
    // Without an active window, QApplication::focusWidget would be null and the key clicks below
    // would have no target.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // From OK (the focus at opening), Tab reaches the arrows; Space and Enter page.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QList<PictureButton *> visited;
    // At most six Tabs, so an arrow that cannot be reached fails the count below instead of
    // looping forever. An arrow met again after the focus has gone round is not counted twice.
    for (int i = 0; i < 6 && visited.size() < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto *arrow = qobject_cast<PictureButton *>(QApplication::focusWidget()))
            if (!visited.contains(arrow))
                visited << arrow;
    }
    QCOMPARE(visited.size(), 2);
    PictureButton *next = visited[0]->x() > visited[1]->x() ? visited[0] : visited[1];
    // The loop ends with the focus on whichever arrow came second, so it is put on the right one
    // here.
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Space);
    QCOMPARE(window->tipIndex(), 2);
    QTest::keyClick(next, Qt::Key_Return);
    QCOMPARE(window->tipIndex(), 3);
    QVERIFY(window->isVisible()); // Enter on an arrow pages, it does not press OK
}

// With 3 stored the window opens on tip 4, one step leads to 5, and closing stores 5 and ShowTips
// 0. A second window must then open on 6 with the box clear.
void TestTipWindow::closingStoresTipAndCheckBox()
{
    m_store->writeInt(QStringLiteral("Main/TipNumber"), 3);
    QVERIFY(m_store->commit());
    {
        auto *window = new TipWindow(*m_store, *m_help); // freed by its close
        // Turns null when the window is deleted. That can happen later, from the event loop, so
        // QTRY_VERIFY keeps processing events while it waits; window must not be used after that.
        QPointer<TipWindow> guard(window);
        window->show();
        QCOMPARE(window->tipIndex(), 4);
        window->showNextTip();
        window->setShowTipsChecked(false);
        QTest::keyClick(window, Qt::Key_Escape); // OK is the cancel button as well
        QTRY_VERIFY(guard.isNull());
    }
    QCOMPARE(stored("Main/TipNumber").toInt(), 5);
    QCOMPARE(stored("Main/ShowTips").toInt(), 0);

    const auto again = openWindow();
    QCOMPARE(again->tipIndex(), 6);
    QVERIFY(!again->showTipsChecked());
}

// Closing stores 1, the tip just shown, so the next window would open on tip 2. The box is stored
// as 1 although nobody touched it.
void TestTipWindow::firstRunStartsAtTipOne()
{
    QVERIFY(!m_store->keyExists(QString()));
    auto *window = new TipWindow(*m_store, *m_help);
    QCOMPARE(window->tipIndex(), 1);
    QVERIFY(window->showTipsChecked());
    window->show();
    QTest::keyClick(window, Qt::Key_Return); // OK is the default button
    QCOMPARE(stored("Main/TipNumber").toInt(), 1);
    QCOMPARE(stored("Main/ShowTips").toInt(), 1);
}

void TestTipWindow::helpOfTheTipShown_data()
{
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("page");
    QTest::newRow("tip 5, F1") << 5 << true << HelpService::pageOf(45);
    QTest::newRow("tip 3, F1") << 3 << true << HelpService::pageOf(13);
    QTest::newRow("tip 2, link") << 2 << false << HelpService::pageOf(26);
    QTest::newRow("tip 7, link") << 7 << false << HelpService::pageOf(44);
}

void TestTipWindow::helpOfTheTipShown()
{
    QFETCH(int, tip);
    QFETCH(bool, byKey);
    QFETCH(QString, page);
    // Storing the number before the wanted one makes the window open on it: for tip 5, 4 is
    // stored.
    m_store->writeInt(QStringLiteral("Main/TipNumber"), tip - 1);
    QVERIFY(m_store->commit());
    const auto window = openWindow();
    window->show();
    QCOMPARE(window->tipIndex(), tip);
    if (byKey)
        QTest::keyClick(window.get(), Qt::Key_F1);
    else
        QTest::mouseClick(window->detailsLink(), Qt::LeftButton);
    QCOMPARE(m_shell.urls.size(), 1);
    // The slash makes the whole file name count; a longer name that merely ends in the same
    // letters does not pass.
    QVERIFY2(m_shell.urls[0].toLocalFile().endsWith(QLatin1Char('/') + page), qPrintable(m_shell.urls[0].toString()));
    QVERIFY(m_shown.isEmpty());
}

void TestTipWindow::helpFailureLeavesFlagDown()
{
    // This folder is not created in m_dir, so F1 finds no page to open and a single warning is
    // expected.
    m_help = std::make_unique<HelpService>(m_dir.filePath(QStringLiteral("no-help")), m_shell);
    const auto window = openWindow();
    window->show();
    QTest::keyClick(window.get(), Qt::Key_F1);
    QCOMPARE(m_shown.size(), 1);
    QCOMPARE(m_shown[0].text, QStringLiteral("Cannot open file."));
    QCOMPARE(m_shown[0].kind, MessageKind::Warning);
    QVERIFY(!m_shown[0].messageBoxUp);
    QVERIFY(window->isVisible());
}

void TestTipWindow::separatorShading()
{
    // Lightest at the left end, darkest just right of the middle, light again at the right end.
    QCOMPARE(TipOfTheDay::separatorGrey(0, 297), 245);
    QCOMPARE(TipOfTheDay::separatorGrey(148, 297), 213);
    QCOMPARE(TipOfTheDay::separatorGrey(149, 297), 212);
    // The last pixel, as x runs from 0 to 296. Its 244 is one below the 245 at the left end, so
    // the two halves do not mirror each other exactly.
    QCOMPARE(TipOfTheDay::separatorGrey(296, 297), 244);

    const auto window = openWindow();
    window->show();
    auto *separator = window->findChild<TipSeparator *>();
    QVERIFY(separator);
    // The height is 1, so y 0 is the only row to read. The painted pixels at 0 and 149 must match
    // the greys that separatorGrey gives for them.
    QCOMPARE(separator->size(), QSize(297, 1));
    const QImage line = separator->grab().toImage();
    QCOMPARE(QColor(line.pixel(0, 0)), QColor(245, 245, 245));
    QCOMPARE(QColor(line.pixel(149, 0)), QColor(212, 212, 212));
}

// The window stays on tip 1 through the switch and shows its translation. The next tip has none,
// so tip 2 comes up in English.
void TestTipWindow::languageSwitchShowsTipAgain()
{
    const auto window = openWindow();
    window->show();
    OneTranslation german;
    setActiveTextSource(&german);
    window->translateTexts();
    window->refreshAfterLanguageSwitch();
    QCOMPARE(window->shownText(), QStringLiteral("Tipp eins"));
    // Untranslated texts keep their English.
    QCOMPARE(window->windowTitle(), QStringLiteral("Tip of the day"));
    window->showNextTip();
    QVERIFY(window->shownText().startsWith("You can place any entry"));
}

// Unlike the guiless variant, this creates a QApplication, which the widgets need.
QTEST_MAIN(TestTipWindow)
#include "tst_tipwindow.moc"
