#include "shell/appcontext.h"
#include "shell/journex.h"
#include "shell/mainwindowstate.h"
#include "shell/settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindowState : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void startPageFollowsOptionThenStoredPage_data();
    void startPageFollowsOptionThenStoredPage();
    void localeValues_data();
    void localeValues();
    void journexOnlyWhenProgramExists();
};

void TestMainWindowState::placement_data()
{
    QTest::addColumn<MainWindowBounds>("bounds");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("maximized");
    // Screens: primary 1920x1080 at the origin, a second one to its right.
    QTest::newRow("first run: centred 653x447") << MainWindowBounds{} << QRect(633, 316, 653, 447) << false;
    QTest::newRow("zero width counts as not stored")
        << (MainWindowBounds{100, 100, 500, 0, true}) << QRect(633, 316, 653, 447) << false;
    QTest::newRow("stored on the primary") << MainWindowBounds{50, 60, 500, 700, false} << QRect(50, 60, 700, 500)
                                           << false;
    QTest::newRow("stored on the second screen")
        << MainWindowBounds{2000, 100, 400, 600, false} << QRect(2000, 100, 600, 400) << false;
    QTest::newRow("maximized stays maximized") << MainWindowBounds{10, 10, 400, 600, true} << QRect(10, 10, 600, 400)
                                               << true;
    QTest::newRow("off every screen: centred, size kept")
        << MainWindowBounds{5000, 100, 400, 600, false} << QRect(660, 340, 600, 400) << false;
    QTest::newRow("above every screen") << MainWindowBounds{100, -900, 400, 600, false} << QRect(660, 340, 600, 400)
                                        << false;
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
    if (storedPage.isValid())
        settings.writeInt(QStringLiteral("Main/Page"), storedPage.toInt());
    QCOMPARE(int(startPage(settings, openAtRun)), expected);
}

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
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("File"), program);
    }
    QCOMPARE(journexProgramPath(settingsFile), program);
    QVERIFY(!journexInstalled(program));
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(journexInstalled(program));
    QVERIFY(!journexInstalled(QString()));
    QVERIFY(!journexInstalled(dir.path())); // a folder is no program
}

QTEST_GUILESS_MAIN(TestMainWindowState)
#include "tst_mainwindowstate.moc"
