#pragma once

class QWindow;

// Whether a window is listed in the desktop's taskbar and window list (pager). On X11 a
// hidden window carries _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER: a window
// that is not mapped gets them in its _NET_WM_STATE property (Qt merges that property in
// when it maps the window), a shown one asks the window manager with a _NET_WM_STATE client
// message. Wayland has no protocol for an ordinary window to leave the taskbar, so there
// (and offscreen) only the wish is recorded. Main thread.
namespace TaskbarPresence {

void setHidden(QWindow *window, bool hidden);
// Every top-level window that has an entry of its own.
void setAllHidden(bool hidden);
// Whether the taskbar lists the window by itself: not a tool window, popup, tooltip or
// splash screen.
bool hasOwnEntry(const QWindow *window);
// The last wish for this window: false when none was made.
bool isHidden(const QWindow *window);
// Whether the windows really leave the taskbar here (an X11 display).
bool isSupported();

} // namespace TaskbarPresence
