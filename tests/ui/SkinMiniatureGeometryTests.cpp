/*
 * Checks the lists of lines and points behind the miniature patterns: grid lines step by 10 from
 * zero and stay below the far edge, while waveform points step by 2 and may land on it.
 */
#include "Skin/MiniaturePattern.h"

#include <gtest/gtest.h>

TEST(MiniatureGeometry, GridLinesStopShortOfTheTrailingAndBottomEdges)
{
    const struct
    {
        QSizeF size;
        int vertical, horizontal;
        qreal lastX;
    } cases[] = {
        {{120, 30}, 12, 3, 110}, {{125, 30}, 13, 3, 120}, {{10, 10}, 1, 1, 0}, {{0, 30}, 0, 0, 0}, {{30, 0}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const auto lines = MiniatureGeometry::gridLines(c.size);
        int vertical = 0;
        qreal lastX = 0;
        for (const QLineF &line : lines) {
            // Equal x values mark a vertical line; the remainder counts as horizontal. Width 125
            // gives x = 0, 10 … 120, so 13 lines.
            if (line.x1() == line.x2()) {
                ++vertical;
                lastX = line.x1();
                EXPECT_EQ(line.y2(), c.size.height());
            }
        }
        EXPECT_EQ(vertical, c.vertical) << c.size.width();
        EXPECT_EQ(lines.size() - vertical, c.horizontal) << c.size.height();
        EXPECT_EQ(lastX, c.lastX);
    }
}

TEST(MiniatureGeometry, WaveformEndsOnTheWidthWhenItFallsOnTheStep)
{
    // Width 100 gives 0, 2 … 100, so 51 points; width 101 adds none.
    const auto even = MiniatureGeometry::waveformPoints({100, 40});
    ASSERT_EQ(even.size(), 51);
    EXPECT_EQ(even.first(), QPointF(0, 20));
    EXPECT_EQ(even.last().x(), 100);
    const auto odd = MiniatureGeometry::waveformPoints({101, 40});
    ASSERT_EQ(odd.size(), 51);
    EXPECT_EQ(odd.last().x(), 100);
    for (const QPointF &point : even)
        EXPECT_LE(std::abs(point.y() - 20), 5.0);
    EXPECT_TRUE(MiniatureGeometry::waveformPoints({-1, 10}).isEmpty());
}
