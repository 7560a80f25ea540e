/*
 * Writes window bounds to an INI file, reads them back through SettingsStore, hands them to
 * MainWindow as startup values and checks where the window lands. The expected sizes hold for one
 * known screen, which has to be configured before the application object exists; hence the
 * hand-written main().
 */
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/testpaths.h"

#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/ui/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The main window opening at stored bounds on one 1280 x 1024 screen (set up in main()).
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void storedBoundsFitTheScreen_data();
    void storedBoundsFitTheScreen();
};

void TestWindowPlacement::storedBoundsFitTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QSize>("expectedSize");
    QTest::newRow("damaged 99999999") << QRect(0, 0, 99999999, 99999999) << QSize(1280, 1024);
    QTest::newRow("3840 x 2160 from a larger screen") << QRect(0, 0, 3840, 2160) << QSize(1280, 1024);
    // The size fits but the position does not: 1000 + 700 = 1700 exceeds 1280 and 900 + 500 = 1400
    // exceeds 1024. The window must move and keep its size.
    QTest::newRow("partly off the screen") << QRect(1000, 900, 700, 500) << QSize(700, 500);
}

void TestWindowPlacement::storedBoundsFitTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QSize, expectedSize);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Every expected size rests on this screen, so a different one stops the test here.
    QCOMPARE(screen, QRect(0, 0, 1280, 1024));

    TestPaths paths;
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Ambrell_Std.ini"));
    {
        // The inner scope ends the QSettings object, whose destructor writes the file, before the
        // backend opens it.
        QSettings file(ini, QSettings::IniFormat);
        file.setValue(QStringLiteral("Main/Left"), stored.left());
        file.setValue(QStringLiteral("Main/Top"), stored.top());
        file.setValue(QStringLiteral("Main/Width"), stored.width());
        file.setValue(QStringLiteral("Main/Height"), stored.height());
        file.setValue(QStringLiteral("Main/Maximized"), false);
    }
    IniSettingsBackend backend(ini);
    SettingsStore settings(backend);
    FakeClock clock;
    FakeShell shell;
    AppContext context(paths.paths, clock, shell, settings);
    StartupValues values;
    values.mainWindowBounds = settings.readMainWindowBounds();
    // The store returns even 99999999 unchanged, so the fitting tested below happens after
    // reading.
    QCOMPARE(values.mainWindowBounds.width, stored.width());
    context.setStartupValues(values);

    MainWindow window(context);
    window.showMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The whole window, frame included, is on the screen and no larger than it.
    QVERIFY2(screen.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    QVERIFY(window.width() <= expectedSize.width() && window.height() <= expectedSize.height());
    // In the rows that fill the screen the frame needs part of the 1280 x 1024, so the inner size
    // may be smaller; only 700 x 500 must be met exactly.
    if (expectedSize != screen.size())
        QCOMPARE(window.size(), expectedSize);
}

int main(int argc, char *argv[])
{
    // One offscreen screen of 1280 x 1024, described in a configuration file of the platform.
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1280, "height": 1024,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closed so that the content is on disk when the platform plugin reads it.
    file.close();
    // Must precede the QApplication, whose constructor loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestWindowPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowplacement.moc"
