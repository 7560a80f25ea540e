/*
 * Drives the Options window together with the real main window and frame services, while the hot
 * key, workspace, clock, shell and sound are fakes or recorders. A Fixture wires these up and
 * starts the services, openWith() runs a step while the window is open, and the tests then look at
 * the main window, the recorded calls and the settings. One test saves; the other cancels and
 * expects the earlier state back.
 */
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "../support/fakesoundplayer.h"
#include "../support/testpaths.h"
#include "platform/autostart.h"
#include "shell/appcontext.h"
#include "shell/helpservice.h"
#include "shell/messageboxflag.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/frameservices.h"
#include "shell/ui/mainwindow.h"
#include "shell/ui/optionscommand.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Logs registered keys and releases into one list, so that a test can check their order.
// Registration reports success. The list is held by reference and must outlive this object.
class RecordingHotKey final : public GlobalHotKey
{
public:
    explicit RecordingHotKey(QStringList &log) : m_log(log) {}
    bool registerKey(QKeyCombination key) override
    {
        m_log << QKeySequence(key).toString();
        return true;
    }
    void unregisterKey() override { m_log << QStringLiteral("release"); }

private:
    QStringList &m_log;
};

struct RecordingWorkspace final : WorkspaceCommands
{
    void refreshSelectedDay() override { ++dayRefreshes; }
    void refreshAddressList() override { ++addressRefreshes; }
    int dayRefreshes = 0;
    int addressRefreshes = 0;
};

// The program's own wiring over temporary settings: main window, frame services, Options.
struct Fixture
{
    // The order matters: the options are set up first, then the window, the services and the
    // command, as the later ones are handed the earlier ones.
    Fixture()
    {
        settings.startUp(options, {}, QStringLiteral("/opt/ambrell/bin/ambrell"), paths.paths.resourceDir());
        context.setOptions(&options);
        window = std::make_unique<MainWindow>(context, &workspace);
        FrameParts parts;
        parts.mainWindow = window.get();
        parts.showClock = [this](const QString &text) { window->showClock(text); };
        parts.hideClock = [this] { window->hideClock(); };
        parts.trayMenu = window->trayMenu();
        services = std::make_unique<FrameServices>(context, parts, std::make_unique<RecordingHotKey>(hotKeys));
        command = std::make_unique<OptionsCommand>(context, help, sound, *window, *services);
        // Points autostart at the temporary folder and names no system folders, so a save does not
        // work on the user's real entry.
        command->window()->setAutostart(AutostartEntry(paths.userDir.filePath(QStringLiteral("autostart")), {}));
        window->setListMode(QStringLiteral("Day"));
        window->selectPage(MainPage::Appointments);
        // A child widget reports isVisible() only while its window is shown, and the tests check
        // the clock label that way.
        window->show();
        services->start();
        // Drops whatever start() logged, so the tests see just the calls they cause.
        hotKeys.clear();
    }
    // Runs before the members are destroyed, so the services stop while the window they call still
    // exists.
    ~Fixture() { services->stop(); }

    template <typename T>
    T *control(const char *name) const
    {
        return command->window()->findChild<T *>(QString::fromLatin1(name));
    }
    // Opens the window as Tools > Options does and runs `inside` while it is up.
    void openWith(const std::function<void()> &inside)
    {
        bool ran = false;
        // open() blocks until the window closes, so the step is queued beforehand. The step has to
        // end in save() or reject(), or open() would not return.
        QTimer::singleShot(0, command->window(), [&] {
            inside();
            ran = true;
        });
        command->open();
        QVERIFY(ran);
        QVERIFY(!command->isVisible());
    }

    // Declaration order counts: backend, settings, context and help are initialised from members
    // above them. Destruction runs in reverse, so command and services go before window and
    // hotKeys.
    TestPaths paths;
    FakeClock clock{Moment::fromDateTime(QDate(2025, 6, 2), QTime(9, 30, 15)).value()};
    FakeShell shell;
    IniSettingsBackend backend{paths.userDir.filePath(QStringLiteral("Ambrell_Std.ini"))};
    SettingsStore settings{backend};
    AppContext context{paths.paths, clock, shell, settings};
    Options options;
    HelpService help{paths.paths.resource(QStringLiteral("help")), shell};
    FakeSoundPlayer sound;
    RecordingWorkspace workspace;
    QStringList hotKeys;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<FrameServices> services;
    std::unique_ptr<OptionsCommand> command;
};

} // namespace

class TestOptionsCommand : public QObject
{
    Q_OBJECT
private slots:
    void saveReachesTheFrame();
    void cancelRestoresTheClock();
};

void TestOptionsCommand::saveReachesTheFrame()
{
    Fixture f;
    QLabel *clockLabel = f.window->findChild<QLabel *>(QStringLiteral("clockLabel"));
    QVERIFY(clockLabel->isVisible());
    QTableView *dayList = qobject_cast<QTableView *>(f.window->pageList(MainWindow::PageView::DayList));
    QVERIFY(dayList && !dayList->isColumnHidden(2));

    f.openWith([&] {
        QVERIFY(f.command->isVisible());
        // The flag is raised for the Options window too, not just for message boxes.
        QVERIFY(isMessageBoxUp());
        f.control<QCheckBox>("showClockCheck")->setChecked(false);
        f.control<QLineEdit>("hotKeyEdit")->setText(QStringLiteral("Ctrl+Alt+K"));
        f.control<QCheckBox>("beginCheck")->setChecked(false);
        QVERIFY(f.command->window()->save());
    });

    QVERIFY(!isMessageBoxUp());
    QVERIFY(!clockLabel->isVisible()); // at once, not at the next tick
    // The old key is released before the new one is registered, and each happens once.
    QCOMPARE(f.hotKeys, (QStringList{QStringLiteral("release"), QStringLiteral("Ctrl+Alt+K")}));
    QVERIFY(dayList->isColumnHidden(2));
    QCOMPARE(f.workspace.dayRefreshes, 1);
    // Loaded into a fresh Options, so the values must come from the settings and not from the live
    // object.
    Options stored;
    f.settings.load(stored, f.paths.paths.resourceDir());
    QVERIFY(!stored.general.showClock);
    QCOMPARE(stored.general.hotkey, QStringLiteral("Ctrl+Alt+K"));

    // Ticked again: the clock comes back with the current time.
    f.clock.advanceMSecs(5000);
    f.openWith([&] {
        f.control<QCheckBox>("showClockCheck")->setChecked(true);
        QVERIFY(f.command->window()->save());
    });
    QVERIFY(clockLabel->isVisible());
    // 9:30:15 plus 5000 ms is 9:30:20. The test runs no tick here, so the text must be right as
    // soon as the save is done.
    QCOMPARE(clockLabel->text(), clockLabelText(QTime(9, 30, 20)));
}

void TestOptionsCommand::cancelRestoresTheClock()
{
    Fixture f;
    QLabel *clockLabel = f.window->findChild<QLabel *>(QStringLiteral("clockLabel"));
    f.openWith([&] {
        // The model is live: the clock follows the box while the window is open.
        f.control<QCheckBox>("showClockCheck")->setChecked(false);
        // Ticks by hand so that the test need not wait for the timer.
        f.services->timer().tick();
        QVERIFY(!clockLabel->isVisible());
        f.command->window()->reject();
    });
    QVERIFY(f.options.general.showClock);
    QVERIFY(clockLabel->isVisible());
    // Cancelling neither releases nor registers a key.
    QVERIFY(f.hotKeys.isEmpty());
}

QTEST_MAIN(TestOptionsCommand)
#include "tst_optionscommand.moc"
