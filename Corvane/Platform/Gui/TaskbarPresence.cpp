/*
 * Keeps a window out of the taskbar and pager, or puts it back, and remembers the wish on the
 * window itself. The wish is a dynamic property, set before anything that can fail, and isHidden()
 * reads that and not the display's state. On X11 the way to apply it depends on whether the window
 * is visible: a hidden one has its state property written directly, and for a visible one the
 * window manager is asked.
 */
#include "Platform/Gui/TaskbarPresence.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#if QT_CONFIG(xcb)
#include "Platform/Gui/XcbSupport.h"
#endif

namespace {

constexpr char wishProperty[] = "corvaneTaskbarHidden";

#if QT_CONFIG(xcb)

using Xcb::Reply;

struct Atoms
{
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
};

// Looked up at the first call and kept for the process; atoms belong to the X server, so later
// calls need no new round trip.
const Atoms &atoms(xcb_connection_t *connection)
{
    static const Atoms known{Xcb::atom(connection, "_NET_WM_STATE"),
                             Xcb::atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                             Xcb::atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    return known;
}

// A withdrawn window: the property itself, keeping the other states in it.
void writeState(xcb_connection_t *connection, xcb_window_t window, const Atoms &names, bool hidden)
{
    QList<xcb_atom_t> states;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, names.state, XCB_ATOM_ATOM, 0, 1024),
                               nullptr));
    // A window without the property answers with no type, and `states` stays empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
        states = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    // Removed first in either case, so hiding twice does not list them twice.
    states.removeAll(names.skipTaskbar);
    states.removeAll(names.skipPager);
    if (hidden)
        states << names.skipTaskbar << names.skipPager;
    if (states.isEmpty())
        xcb_delete_property(connection, window, names.state);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, names.state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
}

// A mapped window: the window manager owns the property and changes it on request.
void askWindowManager(xcb_connection_t *connection, xcb_window_t window, const Atoms &names, bool hidden)
{
    // The request has to go to the root window of this window's screen, which the tree reply
    // names.
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = names.state;
    message.data.data32[0] = hidden ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    message.data.data32[1] = names.skipTaskbar;
    message.data.data32[2] = names.skipPager;
    message.data.data32[3] = 1; // from an ordinary application
    // The window manager listens on the root with these masks, which is how the message reaches
    // it.
    xcb_send_event(connection, 0, tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
}

#endif

} // namespace

namespace TaskbarPresence {

void setHidden(QWindow *window, bool hidden)
{
    if (!window)
        return;
    window->setProperty(wishProperty, hidden);
#if QT_CONFIG(xcb)
    xcb_connection_t *connection = Xcb::connection();
    if (!connection)
        return;
    const Atoms &names = atoms(connection);
    if (names.state == XCB_ATOM_NONE)
        return;
    // winId() creates the native window if there is none yet, so a window can be hidden before it
    // is first shown.
    const auto id = xcb_window_t(window->winId());
    if (window->isVisible())
        askWindowManager(connection, id, names, hidden);
    else
        writeState(connection, id, names, hidden);
    // xcb buffers requests; without the flush they could wait until something else sends them.
    xcb_flush(connection);
#endif
}

void setAllHidden(bool hidden)
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (hasOwnEntry(window))
            setHidden(window, hidden);
    }
}

bool hasOwnEntry(const QWindow *window)
{
    const Qt::WindowType type = window->type();
    return type != Qt::Tool && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

bool isHidden(const QWindow *window)
{
    return window && window->property(wishProperty).toBool();
}

bool isSupported()
{
#if QT_CONFIG(xcb)
    return Xcb::connection() != nullptr;
#else
    return false;
#endif
}

} // namespace TaskbarPresence
