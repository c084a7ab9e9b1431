/*
 * Turns launch facts into one decision, and a decision's closing into window indexes, without
 * touching a window or keeping state.
 */
#include "App/LaunchPlan.h"

namespace LaunchPlan {

Decision decide(bool preview, bool menuBarOnly, bool trayAvailable)
{
    Decision decision;
    if (preview) {
        decision.accessory = true;
        decision.closing = Closing::all;
        return decision;
    }
    decision.showsTray = trayAvailable;
    decision.endsPreviewCopies = true;
    decision.quitsOnLastWindowClosed = !trayAvailable;
    // Menu-bar-only without a tray falls through to the defaults: taskbar presence stays and
    // nothing is closed.
    if (menuBarOnly && trayAvailable) {
        decision.accessory = true;
        decision.closing = Closing::keepSettings;
    }
    return decision;
}

QList<int> windowsToClose(const QList<WindowFacts> &windows, Closing closing)
{
    QList<int> out;
    if (closing == Closing::none)
        return out;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const WindowFacts &window = windows[i];
        if (!window.canBecomeMain || window.isPanel)
            continue;
        // A case-sensitive substring match: "Settings" anywhere in the identifier spares the
        // window.
        if (closing == Closing::keepSettings && window.identifier.contains(QLatin1String("Settings")))
            continue;
        out.append(int(i));
    }
    return out;
}

} // namespace LaunchPlan
