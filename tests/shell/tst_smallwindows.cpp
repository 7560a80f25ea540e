#include "controls/dialogbutton.h"
#include "shell/helpservice.h"
#include "shell/makeraddresses.h"
#include "shell/messageboxflag.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/version2offer.h"
#include "shell/ui/aboutwindow.h"
#include "shell/ui/artworkcache.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/linklabel.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/newsletterdialog.h"
#include "shell/ui/productpanel.h"
#include "shell/ui/shellwindows.h"
#include "shell/ui/splashwindow.h"
#include "shell/ui/tipwindow.h"
#include "shell/ui/version2offerdialog.h"

#include "../support/fakeshell.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>
#include <memory>
#include <utility>

namespace {

// Records what the import wizard was asked to open, and ShowImport at that moment.
class FakeWizard final : public ImportWizardLauncher
{
public:
    explicit FakeWizard(const QString &ini) : m_ini(ini) {}
    void openVersion2Import(const QString &folder, const QString &sourceFile) override
    {
        ++opened;
        this->folder = folder;
        this->sourceFile = sourceFile;
        showImportAtOpening = QSettings(m_ini, QSettings::IniFormat).value("Main/ShowImport");
    }
    int opened = 0;
    QString folder;
    QString sourceFile;
    QVariant showImportAtOpening;

private:
    QString m_ini;
};

class AnyLanguage final : public TextSource
{
public:
    QString translation(const QString &) const override { return {}; }
};

void sendEnter(QWidget *w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void sendLeave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestSmallWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkHover_data();
    void linkHover();
    void linksOpenThroughShell();
    void addressesFromSettings();
    void aboutRaisesFlagUntilClosed_data();
    void aboutRaisesFlagUntilClosed();
    void splashShownAndFreed();
    void splashStaysUntilTheMainWindowPainted();
    void splashArtworkKeptAsDrawn();
    void damagedArtworkIsDrawnAgain_data();
    void damagedArtworkIsDrawnAgain();
    void tipOpenedOnce();
    void tipStaysAboveTheMainWindow();
    void qtTellsThePlatformByThePropertyLateWindowsSet();
    void lateWindowsLeaveTheKeyboardToTheUser_data();
    void lateWindowsLeaveTheKeyboardToTheUser();
    void aPressBeforeTheTipHasTheKeyboardIsTheTurn_data();
    void aPressBeforeTheTipHasTheKeyboardIsTheTurn();
    void keysAfterThatPressGoToTheWindowPressedIn_data();
    void keysAfterThatPressGoToTheWindowPressedIn();
    void lateGrantsGoBackToTheUsersWindow_data();
    void lateGrantsGoBackToTheUsersWindow();
    void aReminderKeepsTheKeyboardFromTheTip_data();
    void aReminderKeepsTheKeyboardFromTheTip();
    void theUsersTurnToALateWindowStays_data();
    void theUsersTurnToALateWindowStays();
    void windowsLaterLeaveTheKeyboardInTheUsersWindow_data();
    void windowsLaterLeaveTheKeyboardInTheUsersWindow();
    void offerNeedsAllSevenFiles_data();
    void offerNeedsAllSevenFiles();
    void offerAnswers_data();
    void offerAnswers();
    void offerCaption();
    void newsletterLinks_data();
    void newsletterLinks();

private:
    // `mainWindow` shown as the program's main window, the start's windows watched from then on.
    static bool startWatched(ShellWindows &shell, QWidget &mainWindow)
    {
        mainWindow.resize(600, 400);
        shell.setMainWindow(&mainWindow);
        mainWindow.show();
        if (!QTest::qWaitForWindowActive(&mainWindow))
            return false;
        LateWindows::watchFromNow(&mainWindow);
        return true;
    }
    // startWatched(), then the tip of the day shown as at the start and given the keyboard.
    static bool tipActiveOver(ShellWindows &shell, QWidget &mainWindow, QPointer<TipWindow> &tip)
    {
        if (!startWatched(shell, mainWindow))
            return false;
        shell.showTipOfTheDay();
        tip = shell.tipWindow();
        return tip && tip->isVisible() && QTest::qWaitFor([&tip] { return QApplication::activeWindow() == tip.data(); });
    }
    std::unique_ptr<ShellWindows> windows()
    {
        return std::make_unique<ShellWindows>(*m_store, m_shell, *m_help);
    }
    void putVersion2Files(int count)
    {
        const QStringList names = Version2Offer::requiredFiles();
        for (int i = 0; i < count; ++i) {
            QFile f(QDir(m_programDirHolder->path()).filePath(names[i]));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        m_store->writeString(QStringLiteral("File"), QDir(m_programDirHolder->path()).filePath(QStringLiteral("ambrell")));
        QVERIFY(m_store->commit());
    }
    QVariant stored(const char *path) { return QSettings(m_ini, QSettings::IniFormat).value(QLatin1String(path)); }

    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_programDirHolder;
    QString m_ini;
    std::unique_ptr<IniSettingsBackend> m_backend;
    std::unique_ptr<SettingsStore> m_store;
    FakeShell m_shell;
    std::unique_ptr<HelpService> m_help;
};

void TestSmallWindows::init()
{
    static int n = 0;
    m_ini = m_dir.filePath(QStringLiteral("settings%1.ini").arg(++n));
    m_backend = std::make_unique<IniSettingsBackend>(m_ini);
    m_store = std::make_unique<SettingsStore>(*m_backend);
    m_shell.urls.clear();
    m_help = std::make_unique<HelpService>(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR "/help"), m_shell);
    setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
}

void TestSmallWindows::cleanup()
{
    setMessageInterceptor({});
    setActiveTextSource(nullptr);
    QVERIFY(!isMessageBoxUp());
}

void TestSmallWindows::linkHover_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("About recolours") << true;
    QTest::newRow("splash keeps its colour") << false;
}

void TestSmallWindows::linkHover()
{
    QFETCH(bool, about);
    std::unique_ptr<QWidget> window;
    ProductPanel *panel = nullptr;
    if (about) {
        auto *w = new AboutWindow(m_shell, MakerAddresses{});
        panel = w->panel();
        window.reset(w);
    } else {
        auto *w = new SplashWindow(m_shell, MakerAddresses{});
        panel = w->panel();
        window.reset(w);
    }
    for (LinkLabel *link : {panel->mailLink(), panel->webLink()}) {
        QVERIFY(link->font().bold());
        QCOMPARE(link->palette().color(QPalette::WindowText), LinkLabel::normalColor());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        sendEnter(link);
        QVERIFY(link->font().underline());
        QVERIFY(link->font().bold());
        QCOMPARE(link->palette().color(QPalette::WindowText),
                 about ? LinkLabel::hoverColor() : LinkLabel::normalColor());
        sendLeave(link);
        QVERIFY(!link->font().underline());
        QVERIFY(link->font().bold());
        QCOMPARE(link->palette().color(QPalette::WindowText), LinkLabel::normalColor());
    }
}

void TestSmallWindows::linksOpenThroughShell()
{
    MakerAddresses addresses;
    addresses.supportMail = QStringLiteral("help@example.org");
    addresses.webSite = QStringLiteral("https://example.org/ambrell");
    AboutWindow about(m_shell, addresses);
    about.show();
    QCOMPARE(about.panel()->mailLink()->text(), addresses.supportMail);
    QTest::mouseClick(about.panel()->mailLink(), Qt::LeftButton);
    QTest::mouseClick(about.panel()->webLink(), Qt::LeftButton);
    QCOMPARE(m_shell.urls.size(), 2);
    QCOMPARE(m_shell.urls[0].toString(), QStringLiteral("mailto:help@example.org"));
    QCOMPARE(m_shell.urls[1].toString(), QStringLiteral("https://example.org/ambrell"));

    // What the desktop cannot open is told, naming it.
    QStringList told;
    setMessageInterceptor([&told](const ShownMessage &m) {
        told << m.text;
        return QMessageBox::Ok;
    });
    m_shell.succeed = false;
    SplashWindow splash(m_shell, addresses);
    splash.show();
    QTest::mouseClick(splash.panel()->mailLink(), Qt::LeftButton);
    QCOMPARE(m_shell.urls.size(), 3);
    QCOMPARE(m_shell.urls[2].toString(), QStringLiteral("mailto:help@example.org"));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(QStringLiteral("mailto:help@example.org")), qPrintable(told.first()));
    // The newsletter's mail, too; the dialog closes all the same.
    NewsletterDialog newsletter(m_shell, *m_help, addresses);
    newsletter.show();
    QTest::mouseClick(newsletter.okButton(), Qt::LeftButton);
    QVERIFY(!newsletter.isVisible());
    QCOMPARE(told.size(), 2);
    m_shell.succeed = true;
    setMessageInterceptor([](const ShownMessage &) { return QMessageBox::Ok; });
}

void TestSmallWindows::addressesFromSettings()
{
    const MakerAddresses defaults;
    m_store->writeString(QStringLiteral("Maker/SupportMail"), QStringLiteral("me@example.org"));
    m_store->writeString(QStringLiteral("Maker/WebSite"), QStringLiteral("  "));
    QVERIFY(m_store->commit());
    const MakerAddresses read = MakerAddresses::fromSettings(*m_store);
    QCOMPARE(read.supportMail, QStringLiteral("me@example.org"));
    QCOMPARE(read.webSite, defaults.webSite);
    QCOMPARE(read.newsletterSubscribe, defaults.newsletterSubscribe);
}

void TestSmallWindows::aboutRaisesFlagUntilClosed_data()
{
    QTest::addColumn<int>("how"); // 0 Esc, 1 OK, 2 close box
    QTest::newRow("Esc") << 0;
    QTest::newRow("OK") << 1;
    QTest::newRow("close") << 2;
}

void TestSmallWindows::aboutRaisesFlagUntilClosed()
{
    QFETCH(int, how);
    QVERIFY(!isMessageBoxUp());
    AboutWindow about(m_shell, MakerAddresses{});
    QVERIFY(isMessageBoxUp()); // from its creation on
    about.show();
    QCOMPARE(about.windowTitle(), QStringLiteral("About Ambrell"));
    QCOMPARE(about.okButton()->caption(), QStringLiteral("OK"));
    QCOMPARE(about.panel()->versionLabel()->text(), QStringLiteral("Version 3.6"));
    QCOMPARE(about.size(), QSize(359, 357));
    if (how == 0)
        QTest::keyClick(&about, Qt::Key_Escape);
    else if (how == 1)
        QTest::mouseClick(about.okButton(), Qt::LeftButton);
    else
        about.close();
    QVERIFY(!about.isVisible());
    QVERIFY(!isMessageBoxUp());
}

void TestSmallWindows::splashShownAndFreed()
{
    const auto shell = windows();
    shell->showSplash();
    QPointer<SplashWindow> splash(shell->splash());
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(splash->size(), QSize(350, 195));
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    // Border: two pixels of RGB(55,155,205).
    const QImage image = splash->grab().toImage();
    QCOMPARE(QColor(image.pixel(1, 100)), QColor(55, 155, 205));
    QCOMPARE(QColor(image.pixel(348, 190)), QColor(55, 155, 205));
    shell->closeSplash();
    QVERIFY(splash.isNull());
    shell->closeSplash(); // nothing left to free
}

namespace {
const QSize ArtworkArea(346, 112); // the splash's inner width, the artwork's height

// A file that does not fit is written again at once, not half a second later.
QImage splashPicture(FakeShell &shell, const QString &artworkCache)
{
    SplashWindow splash(shell, MakerAddresses{});
    if (!artworkCache.isEmpty())
        splash.panel()->setArtworkCache(artworkCache, 0);
    return splash.grab().toImage();
}
} // namespace

void TestSmallWindows::splashArtworkKeptAsDrawn()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cache/artwork"));
    const QImage drawn = splashPicture(m_shell, QString());
    // Missing: drawn, and written once the start is over.
    {
        SplashWindow splash(m_shell, MakerAddresses{}, file);
        QCOMPARE(splash.grab().toImage(), drawn);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 5000);
    QVERIFY(!ArtworkCache::load(file, ArtworkArea, 1).isNull());
    QCOMPARE(splashPicture(m_shell, file), drawn);
    QVERIFY(!ArtworkCache::refresh(file, ArtworkArea, 1)); // nothing to rewrite
    // Kept for another size or ratio: not used.
    QVERIFY(ArtworkCache::load(file, QSize(300, 112), 1).isNull());
    QVERIFY(ArtworkCache::load(file, ArtworkArea, 2).isNull());
}

void TestSmallWindows::damagedArtworkIsDrawnAgain_data()
{
    QTest::addColumn<int>("damage");
    QTest::newRow("empty") << 0;
    QTest::newRow("cut short") << 1;
    QTest::newRow("a pixel changed") << 2;
    QTest::newRow("bytes appended") << 3;
    QTest::newRow("another version") << 4;
    QTest::newRow("drawn for another size") << 5;
    QTest::newRow("drawn with other fonts") << 6;
}

void TestSmallWindows::damagedArtworkIsDrawnAgain()
{
    QFETCH(int, damage);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("artwork"));
    QVERIFY(ArtworkCache::refresh(file, damage == 5 ? QSize(300, 112) : ArtworkArea, 1));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    switch (damage) {
    case 0: bytes.clear(); break;
    case 1: bytes.chop(4); break;
    case 2: bytes[bytes.size() - 100] = char(bytes.at(bytes.size() - 100) ^ 0x10); break;
    case 3: bytes.append(4, char(0)); break;
    case 4: bytes.replace(QByteArray(qVersion()), QByteArray("0.0.0")); break;
    case 6: bytes.replace(QByteArray::number(qHash(QFontDatabase::families(), 0)), QByteArray("1")); break;
    default: break;
    }
    QVERIFY(f.resize(0));
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QVERIFY(ArtworkCache::load(file, ArtworkArea, 1).isNull());
    QCOMPARE(splashPicture(m_shell, file), splashPicture(m_shell, QString()));
    // Written again once the start is over.
    QTRY_VERIFY_WITH_TIMEOUT(!ArtworkCache::load(file, ArtworkArea, 1).isNull(), 5000);
    QCOMPARE(ArtworkCache::load(file, ArtworkArea, 1), ArtworkCache::draw(ArtworkArea, 1));
}

void TestSmallWindows::splashStaysUntilTheMainWindowPainted()
{
    const auto shell = windows();
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    shell->setMainWindow(&mainWindow);
    shell->showSplash();
    QPointer<SplashWindow> splash(shell->splash());
    mainWindow.show();
    shell->closeSplash();
    QVERIFY(splash && splash->isVisible()); // not painted yet
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    QTRY_VERIFY(splash.isNull());
}

void TestSmallWindows::tipOpenedOnce()
{
    const auto shell = windows();
    QVERIFY(!shell->tipWindow());
    shell->openTipOfTheDay();
    QPointer<TipWindow> tip(shell->tipWindow());
    QVERIFY(tip && tip->isVisible());
    tip->showNextTip();
    shell->openTipOfTheDay();
    QCOMPARE(shell->tipWindow(), tip.data());
    QCOMPARE(tip->tipIndex(), 2); // the tip shown stays
    tip->close();
    QTRY_VERIFY(tip.isNull());
    QVERIFY(!shell->tipWindow());
    QCOMPARE(stored("Main/TipNumber").toInt(), 2);
}

void TestSmallWindows::tipStaysAboveTheMainWindow()
{
    const auto shell = windows();
    QWidget mainWindow;
    mainWindow.resize(600, 400);
    shell->setMainWindow(&mainWindow);
    mainWindow.show();
    shell->openTipOfTheDay();
    // The main window shown and activated after the tip, as a window manager may do at start.
    mainWindow.activateWindow();
    QPointer<TipWindow> tip(shell->tipWindow());
    QVERIFY(tip);
    QCOMPARE(tip->windowHandle()->transientParent(), mainWindow.windowHandle());
    // A fixed border with minimise and close only.
    QVERIFY(tip->windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!tip->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QTRY_COMPARE(QApplication::activeWindow(), tip.data());
    tip->close();
    QTRY_VERIFY(tip.isNull());
}

// LateWindows sets the platform window's property itself where Qt would not (a window made
// before); it must be the name Qt gives the attribute, which the window system plugins read when
// the window maps. A Qt that named it otherwise would have late windows take the keyboard again.
void TestSmallWindows::qtTellsThePlatformByThePropertyLateWindowsSet()
{
    QWidget quiet;
    quiet.setAttribute(Qt::WA_ShowWithoutActivating);
    quiet.winId();
    QVERIFY(quiet.windowHandle()->property("_q_showWithoutActivating").toBool());
    QWidget plain;
    plain.winId();
    QVERIFY(!plain.windowHandle()->property("_q_showWithoutActivating").toBool());
}

void TestSmallWindows::lateWindowsLeaveTheKeyboardToTheUser_data()
{
    QTest::addColumn<bool>("keyInMainWindow");
    QTest::addColumn<bool>("editorOpens");
    QTest::newRow("quiet start") << false << false;
    QTest::newRow("Insert pressed, the editor active") << true << true;
    QTest::newRow("Insert pressed, the editor not yet shown") << true << false;
    QTest::newRow("another window activated") << false << true;
}

// On a loaded machine the start's own windows come after the user has begun: then they show,
// raised, and the keyboard stays where the user is. At a quiet start the tip takes it.
void TestSmallWindows::lateWindowsLeaveTheKeyboardToTheUser()
{
    QFETCH(bool, keyInMainWindow);
    QFETCH(bool, editorOpens);
    const auto shell = windows();
    QWidget mainWindow;
    QVERIFY(startWatched(*shell, mainWindow));
    // The main window the start shows, its activation coming late, is no turn of the user's.
    mainWindow.activateWindow();
    if (keyInMainWindow)
        QTest::keyClick(&mainWindow, Qt::Key_Insert);
    QWidget editor;
    editor.resize(300, 200);
    if (editorOpens) {
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
    }
    const bool turned = keyInMainWindow || editorOpens;
    QCOMPARE(LateWindows::userTurnedSinceStart(), turned);

    QWidget reminder;
    reminder.resize(200, 100);
    reminder.winId(); // its platform window made before, as the tip's is
    LateWindows::show(&reminder);
    shell->showTipOfTheDay();
    QPointer<TipWindow> tip(shell->tipWindow());
    QVERIFY(tip && tip->isVisible() && reminder.isVisible());
    // This platform activates every window it shows; a window system takes what the platform
    // window says when it is mapped.
    const auto mapsWithoutActivating = [](QWidget *window) {
        return window->testAttribute(Qt::WA_ShowWithoutActivating)
               && window->windowHandle()->property("_q_showWithoutActivating").toBool();
    };
    QCOMPARE(mapsWithoutActivating(tip), turned);
    QCOMPARE(mapsWithoutActivating(&reminder), turned);
    if (turned) {
        // Asked for (Help > Tip of the day), it takes the keyboard.
        shell->openTipOfTheDay();
    }
    QTRY_COMPARE(QApplication::activeWindow(), tip.data());
    // The late windows' own activations are no turn of the user's either.
    QCOMPARE(LateWindows::userTurnedSinceStart(), turned);
    LateWindows::stopWatching();
    tip->close();
    QTRY_VERIFY(tip.isNull());
}

namespace {

// Lets what is queued happen: activations, the posted events and the timers of no delay.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs `job` each time `window` is activated, after the program's own handling of it. Watching
// from `host` (the application) instead, ahead of the program, it keeps the activation of
// `window` from it.
class TypedOnActivation : public QObject
{
public:
    TypedOnActivation(QWidget *window, std::function<void()> job) : m_job(std::move(job))
    {
        window->installEventFilter(this);
    }
    TypedOnActivation(QObject *host, std::function<void()> job, QWidget *window)
        : m_job(std::move(job)), m_window(window), m_swallow(true)
    {
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowActivate || (m_swallow && watched != m_window))
            return false;
        m_job();
        return m_swallow;
    }

private:
    std::function<void()> m_job;
    QWidget *m_window = nullptr;
    bool m_swallow = false;
};

} // namespace

void TestSmallWindows::aPressBeforeTheTipHasTheKeyboardIsTheTurn_data()
{
    QTest::addColumn<bool>("tipActiveFirst");
    QTest::newRow("press processed before the tip's activation") << false;
    QTest::newRow("press processed after it") << true;
}

// On a loaded machine the user's first click may wait in the queue while the tip is shown and
// given the keyboard: once processed it is the user's turn all the same, and the keyboard goes
// back to the window clicked.
void TestSmallWindows::aPressBeforeTheTipHasTheKeyboardIsTheTurn()
{
    QFETCH(bool, tipActiveFirst);
    const auto shell = windows();
    QWidget mainWindow;
    auto *field = new QLineEdit(&mainWindow);
    QVERIFY(startWatched(*shell, mainWindow));
    shell->showTipOfTheDay();
    QPointer<TipWindow> tip(shell->tipWindow());
    QVERIFY(tip && tip->isVisible());
    if (tipActiveFirst)
        QTRY_COMPARE(QApplication::activeWindow(), tip.data());
    QVERIFY(!LateWindows::userTurnedSinceStart());
    // Delivered at once, ahead of the tip's activation still queued.
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(LateWindows::userTurnedSinceStart());
    QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
    settle();
    QCOMPARE(QApplication::activeWindow(), &mainWindow);
    QVERIFY(tip && tip->isVisible());
    LateWindows::stopWatching();
    tip->close();
    QTRY_VERIFY(tip.isNull());
}

void TestSmallWindows::keysAfterThatPressGoToTheWindowPressedIn_data()
{
    // Typed text, or one key (0: none).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("fieldText");
    QTest::newRow("a title") << "Dentist" << 0 << "Dentist";
    QTest::newRow("space") << "" << int(Qt::Key_Space) << " ";
    QTest::newRow("Return") << "" << int(Qt::Key_Return) << "";
    QTest::newRow("Escape") << "" << int(Qt::Key_Escape) << "";
}

// The window system may deliver the keys typed after that press to the tip, until the keyboard
// is back: they go to the window pressed in, and the tip does nothing with them.
void TestSmallWindows::keysAfterThatPressGoToTheWindowPressedIn()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, fieldText);
    const auto shell = windows();
    QWidget mainWindow;
    auto *field = new QLineEdit(&mainWindow);
    QPointer<TipWindow> tip;
    QVERIFY(tipActiveOver(*shell, mainWindow, tip));
    const bool showTips = tip->showTipsChecked();
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(LateWindows::userTurnedSinceStart());
    // Where the keyboard still is, before the activation given back has been processed.
    QWidget *tipFocus = QApplication::focusWidget();
    QVERIFY(tipFocus && tipFocus->window() == tip.data());
    if (key)
        QTest::keyClick(tipFocus, Qt::Key(key));
    else
        QTest::keyClicks(tipFocus, typed);
    QCOMPARE(field->text(), fieldText);
    QVERIFY(tip && tip->isVisible());
    QCOMPARE(tip->showTipsChecked(), showTips);
    QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
    settle();
    QVERIFY(tip && tip->isVisible());
    // Once the keyboard is back, keys go their usual way.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(field->text(), fieldText + QLatin1Char('x'));
    LateWindows::stopWatching();
    tip->close();
    QTRY_VERIFY(tip.isNull());
}

void TestSmallWindows::lateGrantsGoBackToTheUsersWindow_data()
{
    // Whether the window system activates the main window for the click before the press is
    // processed, and how the user goes on after it.
    QTest::addColumn<bool>("mainActiveFirst");
    QTest::addColumn<QString>("then");
    QTest::newRow("press first") << false << "";
    QTest::newRow("main window active first") << true << "";
    QTest::newRow("an editor opened") << false << "editor";
    QTest::newRow("an editor opened as the keyboard goes back") << false << "editor meanwhile";
    QTest::newRow("the tip pressed in") << false << "press tip";
    QTest::newRow("the tip asked for") << true << "menu tip";
}

// The tip asks for the keyboard twice at the start (once more after its showing). On a loaded
// machine the window system may grant a request after the user's click elsewhere was processed,
// and after the keyboard went back once: every such grant is given back, also to a window the
// user opened since, and keys typed meanwhile reach that window. A tip the user turned to keeps
// the keyboard.
void TestSmallWindows::lateGrantsGoBackToTheUsersWindow()
{
    QFETCH(bool, mainActiveFirst);
    QFETCH(QString, then);
    const auto shell = windows();
    QWidget mainWindow;
    auto *field = new QLineEdit(&mainWindow);
    QPointer<TipWindow> tip;
    QVERIFY(tipActiveOver(*shell, mainWindow, tip));
    settle();
    if (mainActiveFirst) {
        mainWindow.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
    }
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
    settle();
    QLineEdit editor;
    QWidget *usersWindow = &mainWindow;
    QLineEdit *usersField = field;
    if (then == QLatin1String("editor")) {
        editor.resize(300, 100);
        editor.show();
        editor.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
        usersWindow = usersField = &editor;
    } else if (then == QLatin1String("editor meanwhile")) {
        // Shown ahead (this platform activates what it shows), the main window the user's again.
        editor.resize(300, 100);
        editor.show();
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
        mainWindow.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
    } else if (then == QLatin1String("press tip")) {
        QTest::mouseClick(tip.data(), Qt::LeftButton, {}, QPoint(1, 1));
        usersWindow = tip;
    } else if (then == QLatin1String("menu tip")) {
        shell->openTipOfTheDay();
        QTRY_COMPARE(QApplication::activeWindow(), tip.data());
        usersWindow = tip;
    }
    settle();
    // Keys the window system delivers to the tip the moment it has the keyboard.
    bool granted = false;
    TypedOnActivation typist(tip, [&] {
        granted = true;
        if (usersWindow != tip)
            QTest::keyClicks(tip.data(), QStringLiteral("ab"));
        if (then == QLatin1String("editor meanwhile")) {
            // What the keys opened takes the keyboard before it has gone back.
            QApplication::setActiveWindow(&editor);
            usersWindow = &editor;
        }
    });
    // Once for the editor opened meanwhile: its activation here is the platform's no more.
    const int grants = then == QLatin1String("editor meanwhile") ? 1 : 2;
    for (int grant = 0; grant < grants; ++grant) {
        // The window system grants a request the tip made before the click.
        if (usersWindow == tip)
            mainWindow.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() != tip.data());
        granted = false;
        tip->activateWindow();
        QTRY_VERIFY(granted);
        settle();
        QCOMPARE(QApplication::activeWindow(), usersWindow);
    }
    QVERIFY(tip && tip->isVisible());
    QCOMPARE(usersField->text(), usersWindow == tip ? QString() : QStringLiteral("ab").repeated(grants));
    LateWindows::stopWatching();
    tip->close();
    QTRY_VERIFY(tip.isNull());
}

void TestSmallWindows::aReminderKeepsTheKeyboardFromTheTip_data()
{
    QTest::addColumn<bool>("reminderFirst");
    QTest::newRow("the reminder shown first") << true;
    QTest::newRow("the tip shown first") << false;
}

// At a quiet start with a reminder due, the reminder has the keyboard, whichever comes first.
void TestSmallWindows::aReminderKeepsTheKeyboardFromTheTip()
{
    QFETCH(bool, reminderFirst);
    const auto shell = windows();
    QWidget mainWindow;
    QVERIFY(startWatched(*shell, mainWindow));
    QWidget reminder;
    reminder.resize(200, 100);
    if (reminderFirst) {
        LateWindows::show(&reminder, LateWindows::Kind::Reminder);
        QTRY_COMPARE(QApplication::activeWindow(), &reminder);
    }
    shell->showTipOfTheDay();
    QPointer<TipWindow> tip(shell->tipWindow());
    QVERIFY(tip && tip->isVisible());
    // This platform activates every window it shows; a window system takes what the platform
    // window says when it is mapped.
    QCOMPARE(tip->testAttribute(Qt::WA_ShowWithoutActivating)
                 && tip->windowHandle()->property("_q_showWithoutActivating").toBool(),
             reminderFirst);
    if (!reminderFirst) {
        QTRY_COMPARE(QApplication::activeWindow(), tip.data());
        LateWindows::show(&reminder, LateWindows::Kind::Reminder);
        QTRY_COMPARE(QApplication::activeWindow(), &reminder);
        settle();
        QCOMPARE(QApplication::activeWindow(), &reminder);
    }
    QVERIFY(!LateWindows::userTurnedSinceStart());
    LateWindows::stopWatching();
    tip->close();
    QTRY_VERIFY(tip.isNull());
}

void TestSmallWindows::windowsLaterLeaveTheKeyboardInTheUsersWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("inEditor");
    QTest::newRow("reminder over an editor") << int(LateWindows::Kind::Reminder) << true;
    QTest::newRow("reminder over the main window") << int(LateWindows::Kind::Reminder) << false;
    QTest::newRow("sticker over an editor") << int(LateWindows::Kind::Window) << true;
}

// A reminder (or an alarm countdown, a sticker) coming while the user types in a window of the
// program: this platform, as a window manager may, activates it as it maps all the same. The
// keyboard goes back to the user's window, the keys typed the moment it came reach that window,
// and the late window stays up. The user's own turn to it afterwards (Alt+Tab) keeps it.
void TestSmallWindows::windowsLaterLeaveTheKeyboardInTheUsersWindow()
{
    QFETCH(int, kind);
    QFETCH(bool, inEditor);
    const auto shell = windows();
    QWidget mainWindow;
    auto *field = new QLineEdit(&mainWindow);
    QVERIFY(startWatched(*shell, mainWindow));
    QLineEdit editor;
    QLineEdit *usersField = field;
    if (inEditor) {
        editor.resize(300, 100);
        editor.show();
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
        usersField = &editor;
    }
    QTest::keyClicks(usersField, QStringLiteral("Typed "));
    QVERIFY(LateWindows::userTurnedSinceStart());
    QWidget *usersWindow = usersField->window();

    QWidget late;
    auto *lateField = new QLineEdit(&late);
    late.resize(200, 100);
    // Keys the window system delivers to it once it has the keyboard, as the activation is done.
    bool typed = false;
    TypedOnActivation typist(&late, [&] {
        if (std::exchange(typed, true))
            return;
        QMetaObject::invokeMethod(
            &late, [] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("on")); }, Qt::QueuedConnection);
    });
    LateWindows::show(&late, LateWindows::Kind(kind));
    QVERIFY(late.testAttribute(Qt::WA_ShowWithoutActivating));
    QTRY_VERIFY(typed);
    settle();
    QCOMPARE(QApplication::activeWindow(), usersWindow);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" still"));
    QCOMPARE(usersField->text(), QStringLiteral("Typed on still"));
    QVERIFY(late.isVisible());
    QVERIFY(lateField->text().isEmpty());

    // Alt+Tab to it: the window system activates it, no press in it.
    late.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &late);
    settle();
    QCOMPARE(QApplication::activeWindow(), &late);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    QCOMPARE(lateField->text(), QStringLiteral("x"));
    LateWindows::stopWatching();
}

void TestSmallWindows::theUsersTurnToALateWindowStays_data()
{
    QTest::addColumn<QString>("turn");
    QTest::newRow("a key pressed before its activation (Alt of Alt+Tab)") << "key";
    QTest::newRow("a click elsewhere before its activation") << "click";
    QTest::newRow("activated after its map (a taskbar)") << "after map";
    QTest::newRow("a click in it processed after it gave the keyboard back") << "click in it";
}

// A window shown without taking the keyboard gives back only the activation the window system
// gave it as it mapped, before the user did anything: an activation after a press of the user's,
// or after the map's events were handled, is the user's own turn to it, however soon it comes.
void TestSmallWindows::theUsersTurnToALateWindowStays()
{
    QFETCH(QString, turn);
    const auto shell = windows();
    QWidget mainWindow;
    auto *field = new QLineEdit(&mainWindow);
    QVERIFY(startWatched(*shell, mainWindow));
    QTest::keyClicks(field, QStringLiteral("Typed"));
    QVERIFY(LateWindows::userTurnedSinceStart());

    QWidget late;
    auto *lateField = new QLineEdit(&late);
    late.resize(200, 100);
    // Delivered at once, ahead of what this platform queues as it shows the window: its expose
    // and its activation.
    const auto press = [](QWidget *widget) {
        const QPoint at(2, 2);
        QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    };
    // A window manager that honours "do not activate" maps it without activating it; this
    // platform activates every window it shows, so that activation is kept from the program.
    std::optional<TypedOnActivation> mapsQuietly;
    if (turn == QLatin1String("after map"))
        mapsQuietly.emplace(qApp, [] {}, &late);
    LateWindows::show(&late, LateWindows::Kind::Reminder);
    if (turn == QLatin1String("key"))
        QTest::keyClick(field, Qt::Key_Alt);
    else if (turn == QLatin1String("click"))
        press(field);
    settle();
    if (mapsQuietly) {
        mapsQuietly.reset();
        mainWindow.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
        settle();
    }
    if (turn == QLatin1String("after map") || turn == QLatin1String("click in it")) {
        // The activation that came with the map, if any, went back.
        QCOMPARE(QApplication::activeWindow(), &mainWindow);
        if (turn == QLatin1String("after map")) {
            // The event loop has waited for the window system once since.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
            late.activateWindow();
        } else {
            press(lateField);
        }
    }
    QTRY_COMPARE(QApplication::activeWindow(), &late);
    settle();
    QCOMPARE(QApplication::activeWindow(), &late);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ZZZ"));
    QCOMPARE(field->text(), QStringLiteral("Typed"));
    QVERIFY(lateField->text().endsWith(QLatin1String("ZZZ")));
    LateWindows::stopWatching();
}

void TestSmallWindows::offerNeedsAllSevenFiles_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<QVariant>("showImport");
    QTest::addColumn<bool>("offered");
    QTest::newRow("six files") << 6 << QVariant() << false;
    QTest::newRow("seven files, ShowImport missing") << 7 << QVariant() << true;
    QTest::newRow("seven files, ShowImport on") << 7 << QVariant(1) << true;
    QTest::newRow("seven files, ShowImport off") << 7 << QVariant(0) << false;
    QTest::newRow("no files") << 0 << QVariant() << false;
}

void TestSmallWindows::offerNeedsAllSevenFiles()
{
    QFETCH(int, files);
    QFETCH(QVariant, showImport);
    QFETCH(bool, offered);
    m_programDirHolder = std::make_unique<QTemporaryDir>();
    putVersion2Files(files);
    if (showImport.isValid())
        m_store->backend().setValue(QStringLiteral("Main/ShowImport"), showImport);
    QVERIFY(m_store->commit());

    const auto shell = windows();
    shell->showSplash();
    int shown = 0;
    bool splashVisibleThen = true;
    bool flagThen = false;
    shell->setDialogRunner([&](QDialog &dialog) {
        ++shown;
        splashVisibleThen = shell->splash()->isVisible();
        dialog.show();
        flagThen = isMessageBoxUp();
        dialog.reject();
        return dialog.result();
    });
    FakeWizard wizard(m_ini);
    shell->offerOldVersionImport(QStringLiteral("/nowhere/ambrell"), wizard);
    QCOMPARE(shown, offered ? 1 : 0);
    if (offered) {
        QVERIFY(!splashVisibleThen);
        QVERIFY(flagThen);
    }
    QCOMPARE(wizard.opened, 0);
}

void TestSmallWindows::offerAnswers_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("dontShowAgain");
    QTest::addColumn<int>("storedShowImport");
    QTest::newRow("Yes, box unchecked") << true << false << 1;
    QTest::newRow("Yes, box checked") << true << true << 0;
    QTest::newRow("Cancel, box checked") << false << true << 0;
    QTest::newRow("Cancel, box unchecked") << false << false << 1;
}

void TestSmallWindows::offerAnswers()
{
    QFETCH(bool, yes);
    QFETCH(bool, dontShowAgain);
    QFETCH(int, storedShowImport);
    m_programDirHolder = std::make_unique<QTemporaryDir>();
    putVersion2Files(7);

    const auto shell = windows();
    bool uncheckedAtFirst = false;
    shell->setDialogRunner([&](QDialog &dialog) {
        auto &offer = static_cast<Version2OfferDialog &>(dialog);
        dialog.show();
        uncheckedAtFirst = !offer.dontShowAgainBox()->isChecked();
        offer.dontShowAgainBox()->setChecked(dontShowAgain);
        if (yes)
            QTest::keyClick(&dialog, Qt::Key_Return); // Yes is the default button
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    FakeWizard wizard(m_ini);
    shell->offerOldVersionImport(QStringLiteral("/nowhere/ambrell"), wizard);
    QVERIFY(uncheckedAtFirst);
    QCOMPARE(stored("Main/ShowImport").toInt(), storedShowImport);
    QCOMPARE(wizard.opened, yes ? 1 : 0);
    if (yes) {
        QCOMPARE(wizard.folder, m_programDirHolder->path() + QLatin1Char('/'));
        QCOMPARE(wizard.sourceFile, QStringLiteral("group.cds"));
        QCOMPARE(wizard.showImportAtOpening.toInt(), storedShowImport);
    }
}

void TestSmallWindows::offerCaption()
{
    {
        Version2OfferDialog offer(*m_store, *m_help);
        offer.show();
        QCOMPARE(offer.windowTitle(), QStringLiteral("An old version of Ambrell was detected. Would you like to "
                                                     "import information into the new version?"));
        offer.reject();
    }
    AnyLanguage language;
    setActiveTextSource(&language);
    Version2OfferDialog offer(*m_store, *m_help);
    offer.show();
    QCOMPARE(offer.windowTitle(), QStringLiteral("Old version detected"));
    offer.reject();
}

void TestSmallWindows::newsletterLinks_data()
{
    QTest::addColumn<int>("choice"); // 0 default, 1 unsubscribe, 2 cancel
    QTest::addColumn<QString>("url");
    QTest::newRow("default is subscribe")
        << 0 << "mailto:join@example.org?subject=Subscribe%20to%20Ambrell%20newsletter";
    QTest::newRow("unsubscribe") << 1 << "mailto:leave@example.org?subject=Unsubscribe%20from%20Ambrell%20newsletter";
    QTest::newRow("cancel") << 2 << QString();
}

void TestSmallWindows::newsletterLinks()
{
    QFETCH(int, choice);
    QFETCH(QString, url);
    MakerAddresses addresses;
    addresses.newsletterSubscribe = QStringLiteral("join@example.org");
    addresses.newsletterUnsubscribe = QStringLiteral("leave@example.org");
    NewsletterDialog dialog(m_shell, *m_help, addresses);
    QVERIFY(!isMessageBoxUp());
    dialog.show();
    QVERIFY(isMessageBoxUp());
    QVERIFY(dialog.subscribeButton()->isChecked());
    if (choice == 1)
        dialog.unsubscribeButton()->setChecked(true);
    if (choice == 2)
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    else
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!isMessageBoxUp());
    if (url.isEmpty()) {
        QVERIFY(m_shell.urls.isEmpty());
    } else {
        QCOMPARE(m_shell.urls.size(), 1);
        QCOMPARE(m_shell.urls[0].toString(QUrl::FullyEncoded), url);
    }
}

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
