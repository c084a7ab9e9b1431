#include "Platform/Gui/MonitorWindowVisibility.h"
#include "support/EventDrain.h"

#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Recorder
{
    QList<bool> changes;
    int stops = 0;
};

// The offscreen platform activates shown windows through queued window-system events;
// they must be handled while the windows still exist.
void settle(std::initializer_list<QWindow *> windows)
{
    for (QWindow *window : windows)
        window->hide();
    drainEvents();
}

void attach(MonitorWindowVisibility &tracker, Recorder &recorder)
{
    tracker.setCallbacks([&recorder](bool visible) { recorder.changes.append(visible); },
                         [&recorder] { ++recorder.stops; });
}

} // namespace

TEST(MonitorWindowVisibility, ReportsChangesOnly)
{
    Recorder recorder; // outlives the tracker's queued stop callback
    QQuickWindow window;
    auto *tracker = new MonitorWindowVisibility(window.contentItem());
    attach(*tracker, recorder);
    EXPECT_TRUE(recorder.changes.isEmpty()); // never evaluated in place
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes, QList<bool>{false}); // the first check always reports

    window.show();
    window.hide();
    window.show(); // several triggers in one turn: at most one change
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes, (QList<bool>{false, true}));

    window.setWindowStates(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    window.setWindowStates(Qt::WindowNoState);
    QCoreApplication::processEvents();
    window.hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes, (QList<bool>{false, true, false, true, false}));
    EXPECT_TRUE(tracker->windowConnectionCount() > 0);
    settle({&window});
    delete tracker;
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.stops, 1);
}

TEST(MonitorWindowVisibility, MovingBetweenWindowsAndTearingDown)
{
    Recorder recorder;
    QQuickWindow first;
    QQuickWindow second;
    first.show();
    auto *tracker = new MonitorWindowVisibility;
    attach(*tracker, recorder);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes, QList<bool>{false}); // no window yet

    tracker->setParentItem(first.contentItem());
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes, (QList<bool>{false, true}));

    tracker->setParentItem(second.contentItem()); // hidden window
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes, (QList<bool>{false, true, false}));
    // Nothing is left on the first window.
    first.hide();
    first.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.changes.size(), 3);

    second.show();
    delete tracker; // a check still queued reports nothing; stop runs once, later
    EXPECT_EQ(recorder.stops, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_EQ(recorder.changes.size(), 3);
    settle({&first, &second});
}
