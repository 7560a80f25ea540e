/*
 * Checks two startup decisions against tables of cases: whether the splash and the tips come up,
 * and whether the main window is shown. The splash cases write a real ini file, read it back
 * through the settings backend and store, and hand that to planStartup. The window cases pass
 * three plain flags to shouldShowMainWindow and need no file.
 */
#include "shell/settingsstore.h"
#include "shell/startup.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void splashDecision_data()
    {
        // splash / showTips: -1 missing, 0 false, 1 true.
        QTest::addColumn<bool>("mainKey");
        QTest::addColumn<int>("splash");
        QTest::addColumn<int>("showTips");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("showSplash");
        QTest::addColumn<bool>("tips");

        const QStringList none;
        const QStringList install{"/install"};
        QTest::newRow("first start ever") << false << -1 << -1 << none << true << true;
        QTest::newRow("splash on") << true << 1 << -1 << none << true << true;
        QTest::newRow("splash off") << true << 0 << 1 << none << false << true;
        QTest::newRow("splash off, tips off") << true << 0 << 0 << none << false << false;
        // A missing Splash counts as on even though the Main group exists, while the stored
        // ShowTips 0 is still obeyed.
        QTest::newRow("splash missing") << true << -1 << 0 << none << true << false;
        QTest::newRow("/install beats splash off") << true << 0 << -1 << install << true << true;
        QTest::newRow("/INSTALL does not count") << true << 0 << -1 << QStringList{"/INSTALL"} << false << true;
        QTest::newRow("second argument does not count") << true << 0 << -1 << QStringList{"-x", "/install"} << false << true;
        QTest::newRow("/install, no Main key") << false << -1 << -1 << install << true << true;
    }
    void splashDecision()
    {
        QFETCH(bool, mainKey);
        QFETCH(int, splash);
        QFETCH(int, showTips);
        QFETCH(QStringList, arguments);
        QFETCH(bool, showSplash);
        QFETCH(bool, tips);

        // Static, so that each data row gets a file of its own: row1.ini, row2.ini and so on. In a
        // shared file, a key written by one row would still be there for a later row that needs it
        // missing.
        static int row = 0;
        const QString ini = m_dir.filePath(QStringLiteral("row%1.ini").arg(++row));
        {
            // The inner scope destroys s before the backend opens the file; the QSettings
            // destructor writes out pending changes.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue("Version", "3.6");
            // Main/Open makes the Main group exist without Splash or ShowTips. With mainKey false
            // and both values -1, the file holds just Version.
            if (mainKey)
                s.setValue("Main/Open", 1);
            if (splash >= 0)
                s.setValue("Main/Splash", splash);
            if (showTips >= 0)
                s.setValue("Main/ShowTips", showTips);
        }
        IniSettingsBackend backend(ini);
        const StartupPlan plan = planStartup(arguments, SettingsStore(backend));
        QCOMPARE(plan.showSplash, showSplash);
        QCOMPARE(plan.showTips, tips);
    }

    void mainWindowShown_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<bool>("openAtStart");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("shown");
        QTest::newRow("open at run") << false << true << true << true;
        // The one row that hides the window: not a first run, no opening at start, and a tray to
        // live in.
        QTest::newRow("tray only") << false << false << true << false;
        QTest::newRow("first run") << true << false << true << true;
        QTest::newRow("no tray") << false << false << false << true;
    }
    void mainWindowShown()
    {
        QFETCH(bool, firstRun);
        QFETCH(bool, openAtStart);
        QFETCH(bool, tray);
        QFETCH(bool, shown);
        QCOMPARE(shouldShowMainWindow(firstRun, openAtStart, tray), shown);
    }
};

// Creates a QCoreApplication, so nothing tested here may need a widget.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
