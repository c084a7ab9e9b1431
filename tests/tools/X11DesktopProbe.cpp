// Drives the taskbar hints and the tray host's watch on a real X display, for the tests:
//   x11_desktop_probe presence   a window that leaves the taskbar, comes back, leaves again;
//                                run by the window manager once it is up
//   x11_desktop_probe tray       says "available 0|1" at start and after each change
// Each line it prints is one fact; it exits 0 when every awaited fact came.
#include "Platform/Gui/TaskbarPresence.h"
#include "Platform/Gui/TrayHost.h"
#include "Platform/Gui/XcbSupport.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

constexpr int waitLimitMs = 20'000; // a ceiling for a hung display, never a measurement

bool waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(waitLimitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

xcb_connection_t *connection()
{
    return Xcb::connection();
}

xcb_atom_t atom(const char *name)
{
    return Xcb::atom(connection(), name);
}

QList<xcb_atom_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    QList<xcb_atom_t> out;
    const Xcb::Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection(), xcb_get_property(connection(), 0, window, name, type, 0, 1024), nullptr));
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        out = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    return out;
}

void say(const char *fact)
{
    std::printf("%s\n", fact);
    std::fflush(stdout);
}

int presence()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    // Run by the window manager once it has started (openbox --startup).
    if (!waitFor([&] { return !property(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty(); }))
        return 2;
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t skipPager = atom("_NET_WM_STATE_SKIP_PAGER");
    QWindow window;
    window.resize(200, 100);
    const auto skips = [&](bool expected) {
        return [&, expected] {
            const QList<xcb_atom_t> states = property(xcb_window_t(window.winId()), state, XCB_ATOM_ATOM);
            return states.contains(skipTaskbar) == expected && states.contains(skipPager) == expected;
        };
    };
    // Hidden before it is first shown, then shown, brought back and hidden again while shown.
    TaskbarPresence::setHidden(&window, true);
    window.show();
    if (!waitFor([&] { return window.isExposed(); }))
        return 6;
    if (!waitFor(skips(true)))
        return 3;
    say("hidden from the first showing");
    TaskbarPresence::setHidden(&window, false);
    if (!waitFor(skips(false)))
        return 4;
    say("listed again");
    TaskbarPresence::setHidden(&window, true);
    if (!waitFor(skips(true)))
        return 5;
    say("hidden while shown");
    return 0;
}

int tray()
{
    DesktopTrayHost host;
    std::printf("available %d\n", int(host.isAvailable()));
    std::fflush(stdout);
    QObject::connect(&host, &TrayHost::availableChanged, [&host] {
        std::printf("available %d\n", int(host.isAvailable()));
        std::fflush(stdout);
    });
    // Ended by the test.
    return QGuiApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "presence")
        return presence();
    if (mode == "tray")
        return tray();
    return 64;
}
