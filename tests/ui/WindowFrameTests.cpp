/*
 * Checks how a window's normal rectangle and maximised flag are stored, fitted to the current
 * screens and tracked on a live window. The storage and placement tests are tables of pure calls
 * that need no window. The tracker test drives a real QWindow through its states in sequence, so
 * each step relies on the geometry and flag left by the one before.
 */
#include "App/WindowFrame.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>
#include <QWindow>

#include <gtest/gtest.h>

TEST(WindowFrame, StoredValueReadsBackAndRefusesWhatIsNoFrame)
{
    const WindowFrame frame{QRect(-40, 25, 1200, 800), true};
    EXPECT_EQ(WindowFrame::fromValue(frame.toValue()), frame);

    // Changes one key of an otherwise valid map, so a refusal can only come from that key. An
    // invalid QVariant, written {} in the table, removes the key instead.
    const auto with = [](const char *key, const QVariant &value) {
        QVariantMap map = WindowFrame{QRect(0, 0, 1080, 730), false}.toValue().toMap();
        if (value.isValid())
            map.insert(QString::fromLatin1(key), value);
        else
            map.remove(QString::fromLatin1(key));
        return QVariant(map);
    };
    // Only the maximised flag may be absent. The Boolean row matters because QVariant would
    // convert true to a width of 1, and 1 << 40 does not fit a 32-bit int.
    const struct
    {
        const char *name;
        QVariant value;
        bool readable;
    } cases[] = {
        {"not a dictionary", QVariant(QStringLiteral("0,0,1080,730")), false},
        {"missing width", with("width", {}), false},
        {"width as text", with("width", QStringLiteral("wide")), false},
        {"width as a Boolean", with("width", true), false},
        {"zero height", with("height", 0), false},
        {"negative width", with("width", -5), false},
        {"far beyond any screen", with("x", qlonglong(1) << 40), false},
        {"no maximised flag", with("maximized", {}), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowFrame::fromValue(c.value).has_value(), c.readable) << c.name;
}

TEST(WindowFrame, PlacedOnTheScreensThereAreNow)
{
    const QSize minimum(1000, 690);
    const QRect left(0, 0, 1440, 870); // a panel takes the top 30
    const QRect right(1440, 0, 1920, 1050);
    // Expected results keep the size where possible and shift the position: with 1440 wide, x 1400
    // becomes 1440 - 1080 = 360. The rectangle at 1600,80 stays put while the right screen exists;
    // with only the left one it moves to 1440 - 1200 = 240 and 870 - 800 = 70.
    const struct
    {
        const char *name;
        QRect normal;
        QList<QRect> screens;
        std::optional<QRect> placed;
    } cases[] = {
        {"fits", QRect(100, 50, 1080, 730), {left}, QRect(100, 50, 1080, 730)},
        {"on the second screen", QRect(1600, 80, 1200, 800), {left, right}, QRect(1600, 80, 1200, 800)},
        {"mostly off the right edge", QRect(1400, 50, 1080, 730), {left}, QRect(360, 50, 1080, 730)},
        {"its screen is gone", QRect(1600, 80, 1200, 800), {left}, QRect(240, 70, 1200, 800)},
        {"title bar above the screen", QRect(100, -20, 1080, 730), {left}, QRect(100, 0, 1080, 730)},
        {"larger than the screen", QRect(0, 0, 1600, 1000), {left}, QRect(0, 0, 1440, 870)},
        {"smaller than the window may be", QRect(10, 10, 300, 200), {left}, QRect(10, 10, 1000, 690)},
        {"no screen", QRect(0, 0, 1080, 730), {}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowFrame::placed(c.normal, c.screens, minimum), c.placed) << c.name;
}

TEST(WindowFrameTracker, KeepsTheNormalGeometryThroughMaximisingAndMinimising)
{
    QWindow window;
    window.setGeometry(QRect(20, 30, 500, 400));
    WindowFrameTracker tracker;
    tracker.follow(&window, std::nullopt);
    // Setting a geometry before the first showing does not yet give a frame.
    EXPECT_FALSE(tracker.frame());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setGeometry(QRect(40, 50, 520, 410));
    // Window changes arrive as events, so wait for them; the first operand guards the dereference
    // of an empty frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.frame() && tracker.frame()->normal == QRect(40, 50, 520, 410); }));
    EXPECT_FALSE(tracker.frame()->maximized);

    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.frame() && tracker.frame()->maximized; }));
    EXPECT_EQ(tracker.frame()->normal, QRect(40, 50, 520, 410));
    window.showMinimized();
    // Waits on the window itself, since the tracked frame is expected to stay the same: minimising
    // must not clear the maximised flag.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowStates() & Qt::WindowMinimized; }));
    EXPECT_EQ(*tracker.frame(), (WindowFrame{QRect(40, 50, 520, 410), true}));
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracker.frame() && !tracker.frame()->maximized; }));

    // A window followed from a known frame starts from it.
    QWindow other;
    WindowFrameTracker fresh;
    fresh.follow(&other, WindowFrame{QRect(1, 2, 600, 500), true});
    EXPECT_EQ(*fresh.frame(), (WindowFrame{QRect(1, 2, 600, 500), true}));
}
