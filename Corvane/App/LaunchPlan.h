#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What the application does when launching has finished, and which windows a deferred
// closing takes away. Pure decisions; the shell carries them out.
namespace LaunchPlan {

enum class Closing {
    none,         // every window stays
    all,          // preview runs: every main-capable window, settings included
    keepSettings, // menu-bar-only start: every main-capable window but the settings window
};

struct Decision
{
    bool accessory = false;          // no taskbar presence
    bool showsTray = false;          // the tray item stands in for the menu-bar item
    bool endsPreviewCopies = false;  // other preview copies are asked to quit
    Closing closing = Closing::none; // run 0.3 s after launching finished
    // Whether closing the last window quits: only when nothing else would let the user
    // reach the application again (no tray, not a preview run).
    bool quitsOnLastWindowClosed = false;

    bool operator==(const Decision &) const = default;
};

// `menuBarOnly` is the stored setting; without a tray the main window stays reachable, so
// the setting then changes nothing.
Decision decide(bool preview, bool menuBarOnly, bool trayAvailable);

inline constexpr int closingDelayMs = 300;

struct WindowFacts
{
    QString identifier;
    bool canBecomeMain = true;
    bool isPanel = false;
};

// The indexes of the windows that a closing takes, in list order.
QList<int> windowsToClose(const QList<WindowFacts> &windows, Closing closing);

} // namespace LaunchPlan
