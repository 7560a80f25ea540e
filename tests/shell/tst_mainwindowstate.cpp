/*
 * Tests the main window's start-up decisions: where it is placed, which page opens, which values
 * come from the locale and whether the external program counts as installed. Table rows go
 * straight into plain functions, and screens are passed in as rectangles, so no real display is
 * needed. Where settings are involved, they live in ini files in a temporary folder made anew for
 * each run of the test function, so no row sees what another stored.
 */
#include "shell/appcontext.h"
#include "shell/journex.h"
#include "shell/mainwindowstate.h"
#include "shell/screenfit.h"
#include "shell/settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test pairs a slot with the slot of the same name plus _data: the data slot fills the table,
// then the test slot runs once per row and QFETCH reads the columns by name. A column renamed in
// one must be renamed in the other. As the class is declared in a .cpp file, the moc include at
// the end is required.
class TestMainWindowState : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void fitToScreens_data();
    void fitToScreens();
    void startPageFollowsOptionThenStoredPage_data();
    void startPageFollowsOptionThenStoredPage();
    void localeValues_data();
    void localeValues();
    void journexOnlyWhenProgramExists();
};

// The bounds are written as left, top, height, width, maximized, so {50, 60, 500, 700, false} is
// expected as QRect(50, 60, 700, 500). With nothing stored the default size is centred on the
// primary and halves are cut off: (1920 - 653) / 2 gives 633 and (1080 - 447) / 2 gives 316.
void TestMainWindowState::placement_data()
{
    QTest::addColumn<MainWindowBounds>("bounds");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("maximized");
    // Screens: primary 1920x1080 at the origin, a second one to its right.
    QTest::newRow("first run: centred 653x447") << MainWindowBounds{} << QRect(633, 316, 653, 447) << false;
    // One zero dimension discards the whole record, the maximized flag included: true goes in,
    // false is expected.
    QTest::newRow("zero width counts as not stored")
        << (MainWindowBounds{100, 100, 500, 0, true}) << QRect(633, 316, 653, 447) << false;
    QTest::newRow("stored on the primary") << MainWindowBounds{50, 60, 500, 700, false} << QRect(50, 60, 700, 500)
                                           << false;
    QTest::newRow("stored on the second screen")
        << MainWindowBounds{2000, 100, 400, 600, false} << QRect(2000, 100, 600, 400) << false;
    QTest::newRow("maximized stays maximized") << MainWindowBounds{10, 10, 400, 600, true} << QRect(10, 10, 600, 400)
                                               << true;
    // A usable size survives a lost position: (1920 - 600) / 2 = 660 and (1080 - 400) / 2 = 340.
    QTest::newRow("off every screen: centred, size kept")
        << MainWindowBounds{5000, 100, 400, 600, false} << QRect(660, 340, 600, 400) << false;
    QTest::newRow("above every screen") << MainWindowBounds{100, -900, 400, 600, false} << QRect(660, 340, 600, 400)
                                        << false;
    QTest::newRow("damaged size: no larger than the screen")
        << MainWindowBounds{0, 0, 99999999, 99999999, false} << QRect(0, 0, 1920, 1080) << false;
    // The position picks the second screen. 3840x2160 is cut to 1280x1024, which leaves that
    // screen's origin as the one place where it fits. The maximized flag is kept.
    QTest::newRow("larger than the second screen")
        << MainWindowBounds{2000, 10, 2160, 3840, true} << QRect(1920, 0, 1280, 1024) << true;
}

void TestMainWindowState::placement()
{
    QFETCH(MainWindowBounds, bounds);
    QFETCH(QRect, expected);
    QFETCH(bool, maximized);
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    const MainWindowPlacement placed = placeMainWindow(bounds, screens);
    QCOMPARE(placed.geometry, expected);
    QCOMPARE(placed.maximized, maximized);
}

void TestMainWindowState::fitToScreens_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");
    const QList<QRect> small{QRect(0, 0, 1280, 1024)};
    // A primary with a panel at its top, and a second screen to its right that starts lower.
    const QList<QRect> two{QRect(0, 30, 1920, 1050), QRect(1920, 200, 1280, 1024)};
    const QMargins none;
    const int most = std::numeric_limits<int>::max();

    QTest::newRow("inside: unchanged") << QPoint(100, 100) << QSize(600, 400) << small << none
                                       << QRect(100, 100, 600, 400);
    QTest::newRow("3840x2160 on 1280x1024") << QPoint(0, 0) << QSize(3840, 2160) << small << none
                                            << QRect(0, 0, 1280, 1024);
    QTest::newRow("99999999 on 1280x1024") << QPoint(50, 50) << QSize(99999999, 99999999) << small << none
                                           << QRect(0, 0, 1280, 1024);
    // The window moves just far enough to fit and keeps its size: 1280 - 600 = 680 and 1024 - 400
    // = 624.
    QTest::newRow("partly off the right and bottom edges: moved in")
        << QPoint(1000, 900) << QSize(600, 400) << small << none << QRect(680, 624, 600, 400);
    QTest::newRow("partly off the left and top edges: moved in")
        << QPoint(-200, -50) << QSize(600, 400) << small << none << QRect(0, 0, 600, 400);
    QTest::newRow("under the primary's panel: moved below it")
        << QPoint(100, 0) << QSize(600, 400) << two << none << QRect(100, 30, 600, 400);
    // The overlap decides. Of x 1800 to 2500, 120 columns lie on the primary and 580 on the second
    // screen, so the corner is pulled to (1920, 200).
    QTest::newRow("mostly on the second screen: fitted to it")
        << QPoint(1800, 100) << QSize(700, 500) << two << none << QRect(1920, 200, 700, 500);
    // Here 420 columns lie on the primary and 280 on the second. The right edge must end at 1920,
    // so x becomes 1920 - 700 = 1220.
    QTest::newRow("mostly on the primary: fitted to it")
        << QPoint(1500, 100) << QSize(700, 500) << two << none << QRect(1220, 100, 700, 500);
    // Centring uses the area below the panel: 30 + (1050 - 500) / 2 = 305. The width is cut to
    // 1920, which puts x at 0.
    QTest::newRow("on no screen: centred on the primary, shrunk")
        << QPoint(9000, 9000) << QSize(3000, 500) << two << none << QRect(0, 305, 1920, 500);
    // The expected rectangle leaves the frame out: 1280 - 4 - 4 = 1272 wide and 1024 - 28 - 4 =
    // 992 high, starting at the left and top margins.
    QTest::newRow("the frame stays on the screen too")
        << QPoint(0, 0) << QSize(3840, 2160) << small << QMargins(4, 28, 4, 4) << QRect(4, 28, 1272, 992);
    // The right edge, most - 10 + most, does not fit in an int. The window must count as off
    // screen and be centred: y is (1024 - 100) / 2 = 462.
    QTest::newRow("limits of int do not overflow")
        << QPoint(most - 10, 0) << QSize(most, 100) << small << none << QRect(0, 462, 1280, 100);
}

void TestMainWindowState::fitToScreens()
{
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, areas);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    // The :: is needed: inside the class the plain name finds this slot, which takes no arguments.
    QCOMPARE(::fitToScreens(topLeft, size, areas, frame), expected);
}

// An option of 0 leaves the choice to the stored page, while 4 overrides a stored 2. A missing
// entry and a bad one differ: nothing stored gives 1, a stored 9 gives 0.
void TestMainWindowState::startPageFollowsOptionThenStoredPage_data()
{
    QTest::addColumn<int>("openAtRun");
    QTest::addColumn<QVariant>("storedPage");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing stored") << 0 << QVariant() << 1;
    QTest::newRow("last used") << 0 << QVariant(3) << 3;
    QTest::newRow("option wins") << 4 << QVariant(2) << 4;
    QTest::newRow("stored nonsense opens no page") << 0 << QVariant(9) << 0;
}

void TestMainWindowState::startPageFollowsOptionThenStoredPage()
{
    QFETCH(int, openAtRun);
    QFETCH(QVariant, storedPage);
    QFETCH(int, expected);
    QTemporaryDir dir;
    IniSettingsBackend backend(dir.filePath(QStringLiteral("s.ini")));
    SettingsStore settings(backend);
    // An invalid QVariant leaves the key unwritten. Writing its toInt() would store 0, which is
    // not the same case as a missing key.
    if (storedPage.isValid())
        settings.writeInt(QStringLiteral("Main/Page"), storedPage.toInt());
    QCOMPARE(int(startPage(settings, openAtRun)), expected);
}

// A four-digit year and slashes are expected whatever the locale itself uses, as the German row
// shows. An empty Monday name means that the name is not compared.
void TestMainWindowState::localeValues_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("sundayFirst");
    QTest::addColumn<QString>("monday");
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "mm/dd/yyyy" << true << "Mon";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd/mm/yyyy" << false << "Mo.";
    QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << "yyyy/mm/dd" << true << QString();
}

void TestMainWindowState::localeValues()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QFETCH(bool, sundayFirst);
    QFETCH(QString, monday);
    const LocaleValues values = LocaleValues::fromLocale(locale);
    QCOMPARE(values.localeDateFormat, format);
    QCOMPARE(values.sundayFirst, sundayFirst);
    // The list starts with Monday even where the week starts on Sunday: en_US has sundayFirst true
    // and still expects Mon first.
    QCOMPARE(values.shortDayNames.size(), 7);
    if (!monday.isEmpty())
        QCOMPARE(values.shortDayNames.first(), monday);
}

void TestMainWindowState::journexOnlyWhenProgramExists()
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("Journex.ini"));
    QCOMPARE(journexProgramPath(settingsFile), QString());
    QVERIFY(!QFile::exists(settingsFile)); // reading creates nothing

    const QString program = dir.filePath(QStringLiteral("journex"));
    {
        // The inner scope matters: the QSettings destructor writes pending changes to disk before
        // the path is read back.
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("File"), program);
    }
    QCOMPARE(journexProgramPath(settingsFile), program);
    // A configured path is not enough while no file exists there; the empty file created next is.
    QVERIFY(!journexInstalled(program));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(journexInstalled(program));
    QVERIFY(!journexInstalled(QString()));
    QVERIFY(!journexInstalled(dir.path())); // a folder is no program
}

// No GUI application is created, so the functions tested here must not need widgets or a screen.
QTEST_GUILESS_MAIN(TestMainWindowState)
#include "tst_mainwindowstate.moc"
