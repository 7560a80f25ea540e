/*
 * Answers two questions about the window system: can windows be translucent, and are their
 * positions known. The opacity answer takes an override first, then needs the xcb platform and a
 * working connection, and finally asks the X server screen by screen. Nothing but the override is
 * kept between calls, so each unforced query on X11 waits for server replies.
 */
#include "platform/windowopacity.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

std::optional<bool> s_override;

bool compositorRuns(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    int index = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), ++index) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(index);
        // The 1 means "only if it exists": a name that no client has interned yields
        // XCB_ATOM_NONE, and asking does not create it.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
        if (!atom)
            continue;
        const xcb_atom_t selection = atom->atom;
        // Replies are allocated by xcb and freed by the caller, so the needed field is copied out
        // first.
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            continue;
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
        if (!owner)
            continue;
        const bool owned = owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        if (owned)
            return true;
    }
    return false;
}

} // namespace

bool windowOpacitySupported()
{
    if (s_override)
        return *s_override;
    auto *app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return false;
    return compositorRuns(connection);
}

void overrideWindowOpacitySupport(std::optional<bool> supported) { s_override = supported; }

bool windowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
