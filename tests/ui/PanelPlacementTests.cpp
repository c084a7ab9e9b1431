#include "App/PanelPlacement.h"

#include <gtest/gtest.h>

namespace {

// A 1920 × 1080 screen; the panel is 300 × 500.
const QSize panel(300, 500);
const QRect screen(0, 0, 1920, 1080);

TEST(PanelPlacement, AgainstTrayIconsAndPointers)
{
    const struct
    {
        const char *name;
        QRect tray;
        QPoint pointer;
        QRect available;
        QPoint expected;
    } cases[] = {
        // Bar along the top: below the bar, centred on the icon.
        {"top bar, middle", {1000, 2, 22, 22}, {}, {0, 28, 1920, 1052}, {860, 32}},
        {"top bar, right corner", {1890, 2, 22, 22}, {}, {0, 28, 1920, 1052}, {1620, 32}},
        {"top bar, left corner", {4, 2, 22, 22}, {}, {0, 28, 1920, 1052}, {0, 32}},
        // Bar along the bottom: above the bar.
        {"bottom bar, right corner", {1890, 1056, 22, 22}, {}, {0, 0, 1920, 1052}, {1620, 548}},
        {"bottom bar, left corner", {4, 1056, 22, 22}, {}, {0, 0, 1920, 1052}, {0, 548}},
        {"bottom bar, middle", {950, 1056, 22, 22}, {}, {0, 0, 1920, 1052}, {810, 548}},
        // Vertical bars: beside the bar, top aligned with the icon, kept on screen.
        {"left bar, top", {2, 10, 22, 22}, {}, {28, 0, 1892, 1080}, {32, 10}},
        {"left bar, bottom corner", {2, 1050, 22, 22}, {}, {28, 0, 1892, 1080}, {32, 580}},
        {"right bar, top corner", {1896, 0, 22, 22}, {}, {0, 0, 1892, 1080}, {1588, 0}},
        {"right bar, middle", {1896, 400, 22, 22}, {}, {0, 0, 1892, 1080}, {1588, 400}},
        // Tray without a reserved strut (icon inside the area): below if it fits, else above.
        {"inside, top", {1000, 0, 22, 22}, {}, screen, {860, 26}},
        {"inside, bottom", {1000, 1058, 22, 22}, {}, screen, {860, 554}},
        // No tray geometry: the pointer stands in.
        {"pointer, top right", {}, {1919, 0}, screen, {1620, 5}},
        {"pointer, bottom left", {}, {0, 1079}, screen, {0, 575}},
        {"pointer, middle", {}, {960, 300}, screen, {810, 305}},
        // Neither below nor above fits: centred on the anchor, then kept on screen.
        {"short screen", {1000, 150, 22, 22}, {}, {0, 0, 1920, 600}, {860, 0}},
        // A panel taller than the area keeps its top edge on it.
        {"tiny screen", {100, 2, 22, 22}, {}, {0, 28, 800, 400}, {0, 28}},
        // A second screen to the right of the first.
        {"second screen, top bar", {3800, 2, 22, 22}, {}, {1920, 28, 1920, 1052}, {3540, 32}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelPlacement::position(c.tray, c.pointer, panel, c.available), c.expected);
        // Always on screen, whatever the anchor.
        const QRect placed(PanelPlacement::position(c.tray, c.pointer, panel, c.available), panel);
        if (c.available.height() >= panel.height()) {
            EXPECT_TRUE(c.available.contains(placed));
        }
    }
}

} // namespace
