// The X11 key grab against a private Xvfb server, with keys typed through XTest. Skips where no
// X server can be started; every wait is bounded.
#include "../support/skipunlessci.h"
#include "../support/privatexserver.h"
#include "platform/globalhotkey.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
PrivateXServer g_server;
QString g_display; // ":N" of the private server, empty when none could start

// A second client typing on the server.
class Typist
{
public:
    Typist() : m_display(XOpenDisplay(g_display.toLatin1().constData())) {}
    ~Typist()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display; }
    Display *display() const { return m_display; }

    void press(std::initializer_list<KeySym> keys)
    {
        for (KeySym k : keys)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, k), True, 0);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *it), False, 0);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

const QKeyCombination CtrlAltK(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K);

// Whether a further client may grab the key with these modifiers on the root window: the server
// answers BadAccess while any other client holds that exact combination.
bool grabIsFree(KeySym keysym, quint16 modifiers)
{
    Display *xlib = XOpenDisplay(g_display.toLatin1().constData());
    const xcb_keycode_t code = xcb_keycode_t(XKeysymToKeycode(xlib, keysym));
    XCloseDisplay(xlib);
    xcb_connection_t *c = xcb_connect(g_display.toLatin1().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_grab_key_checked(c, 1, root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool free = !error;
    std::free(error);
    xcb_disconnect(c); // lets go of the probe's own grab
    return free;
}
} // namespace

class TestGlobalHotKey : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt falls back to offscreen when the server went away before it connected.
        if (g_display.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
            SKIP_UNLESS_CI("No X server could be started here");
    }
    void grabbedKeyShowsMainWindow();
    void otherKeysAndReleasedKeyDoNothing();
    void functionKeyAlone();
    void keyHeldByAnotherProgramIsRefused();
    void refusedKeyLeavesNoGrab_data();
    void refusedKeyLeavesNoGrab();
};

void TestGlobalHotKey::grabbedKeyShowsMainWindow()
{
    QWidget mainWindow;
    std::unique_ptr<GlobalHotKey> hotKey = createGlobalHotKey();
    hotKey->setActivated([&] { mainWindow.show(); });
    QVERIFY(hotKey->registerKey(CtrlAltK));
    Typist typist;
    QVERIFY(typist.isOpen());
    typist.press({XK_Control_L, XK_Alt_L, XK_k});
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow.isVisible(), 5000);

    // Also with Num Lock on.
    mainWindow.hide();
    typist.press({XK_Num_Lock});
    typist.press({XK_Control_L, XK_Alt_L, XK_k});
    typist.press({XK_Num_Lock});
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow.isVisible(), 5000);
}

void TestGlobalHotKey::otherKeysAndReleasedKeyDoNothing()
{
    int activations = 0;
    std::unique_ptr<GlobalHotKey> hotKey = createGlobalHotKey();
    hotKey->setActivated([&] { ++activations; });
    QVERIFY(hotKey->registerKey(CtrlAltK));
    Typist typist;
    typist.press({XK_Control_L, XK_Alt_L, XK_j});
    typist.press({XK_k});
    typist.press({XK_Control_L, XK_k});
    typist.press({XK_Control_L, XK_Alt_L, XK_k}); // the marker that the ones before were seen
    QTRY_COMPARE_WITH_TIMEOUT(activations, 1, 5000);

    hotKey->unregisterKey();
    typist.press({XK_Control_L, XK_Alt_L, XK_k});
    QTest::qWait(300);
    QCOMPARE(activations, 1);
}

void TestGlobalHotKey::functionKeyAlone()
{
    int activations = 0;
    std::unique_ptr<GlobalHotKey> hotKey = createGlobalHotKey();
    hotKey->setActivated([&] { ++activations; });
    QVERIFY(hotKey->registerKey(QKeyCombination(Qt::Key_F7)));
    Typist typist;
    typist.press({XK_Control_L, XK_F7});
    typist.press({XK_F7});
    QTRY_COMPARE_WITH_TIMEOUT(activations, 1, 5000);
    QTest::qWait(200);
    QCOMPARE(activations, 1);
}

void TestGlobalHotKey::keyHeldByAnotherProgramIsRefused()
{
    Typist other;
    Display *d = other.display();
    const Window root = DefaultRootWindow(d);
    XGrabKey(d, XKeysymToKeycode(d, XK_k), ControlMask | Mod1Mask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(d, False);

    std::unique_ptr<GlobalHotKey> hotKey = createGlobalHotKey();
    QVERIFY(!hotKey->registerKey(CtrlAltK));
    // The program goes on and can take another key.
    QVERIFY(hotKey->registerKey(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_5)));
}

void TestGlobalHotKey::refusedKeyLeavesNoGrab_data()
{
    QTest::addColumn<QKeyCombination>("previous");
    QTest::newRow("first key") << QKeyCombination();
    QTest::newRow("after a function key") << QKeyCombination(Qt::Key_F7);
    QTest::newRow("after another Ctrl+Alt key") << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_5);
}

void TestGlobalHotKey::refusedKeyLeavesNoGrab()
{
    QFETCH(QKeyCombination, previous);
    // Another program holds Ctrl+Alt+K with no lock key on only: the variants with Caps Lock or
    // Num Lock are granted to us before the refusal shows.
    Typist other;
    Display *d = other.display();
    XGrabKey(d, XKeysymToKeycode(d, XK_k), ControlMask | Mod1Mask, DefaultRootWindow(d), True, GrabModeAsync,
             GrabModeAsync);
    XSync(d, False);

    std::unique_ptr<GlobalHotKey> hotKey = createGlobalHotKey();
    if (previous.key() != Qt::Key_unknown)
        QVERIFY(hotKey->registerKey(previous));
    QVERIFY(!hotKey->registerKey(CtrlAltK));

    const quint16 ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    for (quint16 lock : {quint16(XCB_MOD_MASK_LOCK), quint16(XCB_MOD_MASK_2), quint16(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        QVERIFY2(grabIsFree(XK_k, quint16(ctrlAlt | lock)), qPrintable(QStringLiteral("lock mask %1").arg(lock)));
    QVERIFY(!grabIsFree(XK_k, ctrlAlt)); // still the other program's
    // The previous key was let go as well.
    QVERIFY(grabIsFree(XK_F7, 0));
    QVERIFY(grabIsFree(XK_5, ctrlAlt));
}

int main(int argc, char *argv[])
{
    if (g_server.start())
        g_display = g_server.display();
    if (!g_display.isEmpty()) {
        qputenv("DISPLAY", g_display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        TestGlobalHotKey test;
        result = QTest::qExec(&test, argc, argv);
    }
    g_server.stop();
    return result;
}

#include "tst_globalhotkey.moc"
