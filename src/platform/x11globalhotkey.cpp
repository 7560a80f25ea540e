#include "platform/globalhotkey.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

class NoGlobalHotKey final : public GlobalHotKey
{
public:
    bool registerKey(QKeyCombination) override { return false; }
    void unregisterKey() override {}
};

// X keysyms of the keys a hot key can use (Latin-1 keysyms equal their character codes).
constexpr quint32 XK_F1 = 0xffbe;
constexpr quint32 XK_Num_Lock = 0xff7f;

quint32 keysymOf(Qt::Key key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint32(key); // '0'..'9', 'A'..'Z'
    return 0;
}

// The keycodes that produce a keysym in the server's current keyboard mapping. Letters are
// looked up by their capital and small keysym: layouts list either.
std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t *c, quint32 keysym)
{
    std::vector<xcb_keycode_t> result;
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), quint8(count)), nullptr);
    if (!reply)
        return result;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perCode = reply->keysyms_per_keycode;
    const quint32 small = (keysym >= 'A' && keysym <= 'Z') ? keysym + 0x20 : keysym;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < perCode && j < 2; ++j) { // unshifted and shifted levels
            const xcb_keysym_t s = syms[i * perCode + j];
            if (s == keysym || s == small) {
                result.push_back(xcb_keycode_t(first + i));
                break;
            }
        }
    }
    std::free(reply);
    return result;
}

// The modifier bit that Num Lock sets; Mod2 on nearly every layout.
quint16 numLockMask(xcb_connection_t *c)
{
    quint16 mask = 0;
    const std::vector<xcb_keycode_t> codes = keycodesOf(c, XK_Num_Lock);
    xcb_get_modifier_mapping_reply_t *reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (reply) {
        const xcb_keycode_t *map = xcb_get_modifier_mapping_keycodes(reply);
        const int perMod = reply->keycodes_per_modifier;
        for (int mod = 0; mod < 8 && !mask; ++mod) {
            for (int k = 0; k < perMod; ++k) {
                const xcb_keycode_t code = map[mod * perMod + k];
                if (code && std::find(codes.begin(), codes.end(), code) != codes.end()) {
                    mask = quint16(1u << mod);
                    break;
                }
            }
        }
        std::free(reply);
    }
    return mask ? mask : quint16(XCB_MOD_MASK_2);
}

// Grabs the key on the root window for every state of the lock keys, and watches Qt's event
// stream for it. Grabs go through checked requests, so a key held by another program is a
// refusal and not an X error.
class X11GlobalHotKey final : public GlobalHotKey, public QAbstractNativeEventFilter
{
public:
    X11GlobalHotKey(xcb_connection_t *connection, xcb_window_t root) : m_connection(connection), m_root(root)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11GlobalHotKey() override
    {
        unregisterKey();
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool registerKey(QKeyCombination key) override
    {
        unregisterKey();
        const quint32 keysym = keysymOf(key.key());
        const Qt::KeyboardModifiers mods = key.keyboardModifiers();
        quint16 modMask = 0;
        if (mods == (Qt::ControlModifier | Qt::AltModifier))
            modMask = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        else if (mods != Qt::NoModifier)
            return false;
        if (!keysym)
            return false;

        m_lockMask = quint16(XCB_MOD_MASK_LOCK | numLockMask(m_connection));
        const quint16 numLock = quint16(m_lockMask & ~XCB_MOD_MASK_LOCK);
        const std::array<quint16, 4> variants = {0, XCB_MOD_MASK_LOCK, numLock, quint16(XCB_MOD_MASK_LOCK | numLock)};
        std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
        for (xcb_keycode_t code : keycodesOf(m_connection, keysym)) {
            for (quint16 v : variants) {
                const Grab grab{code, quint16(modMask | v)};
                requests.emplace_back(grab, xcb_grab_key_checked(m_connection, 1, m_root, grab.modifiers, code,
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
        // Every grab the server granted is kept with its own modifiers, so that a refusal of
        // one variant releases exactly the others: a stray grab would swallow the key
        // system-wide until exit.
        bool refused = false;
        for (const auto &[grab, cookie] : requests) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                refused = true;
                std::free(error);
            } else {
                m_grabs.push_back(grab);
            }
        }
        if (refused || m_grabs.empty()) {
            unregisterKey();
            return false;
        }
        m_modMask = modMask;
        xcb_flush(m_connection);
        return true;
    }

    void unregisterKey() override
    {
        if (m_grabs.empty())
            return;
        for (const Grab &grab : m_grabs)
            xcb_ungrab_key(m_connection, grab.code, m_root, grab.modifiers);
        m_grabs.clear();
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_grabs.empty() || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const quint8 type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        const quint16 relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
        if (key->root != m_root || key->event != m_root
            || std::none_of(m_grabs.begin(), m_grabs.end(), [&](const Grab &g) { return g.code == key->detail; })
            || (key->state & relevant & ~m_lockMask) != m_modMask)
            return false;
        if (type == XCB_KEY_PRESS) {
            // Shown windows must not be created inside Qt's event translation.
            QTimer::singleShot(0, QCoreApplication::instance(), [self = QPointer<QObject>(m_guard.get()), this] {
                if (self)
                    activate();
            });
        }
        return true;
    }

private:
    struct Grab
    {
        xcb_keycode_t code;
        quint16 modifiers;
    };
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    std::vector<Grab> m_grabs;
    quint16 m_modMask = 0;
    quint16 m_lockMask = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    // Lives as long as this object; a press queued just before destruction then does nothing.
    std::unique_ptr<QObject> m_guard = std::make_unique<QObject>();
};

} // namespace

std::unique_ptr<GlobalHotKey> createGlobalHotKey()
{
    auto *app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::make_unique<NoGlobalHotKey>();
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return std::make_unique<NoGlobalHotKey>();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::make_unique<NoGlobalHotKey>();
    return std::make_unique<X11GlobalHotKey>(connection, screen->root);
}
