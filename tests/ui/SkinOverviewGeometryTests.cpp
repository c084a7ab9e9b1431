/*
 * Exercises the geometry behind cut shapes, decorations and the overview gauge, comparing computed
 * points, rectangles and fractions with worked values. Outlines are flattened to point lists and
 * compared in order, so the starting vertex and the direction are part of what is tested. Surface
 * hit tests then check that such outlines also decide containment. The gauge tests go from ticks
 * and their colours to ring fractions and to trimming a polygon by fractions of its perimeter. The
 * tests share no mutable state.
 */
#include "Skin/SkinGeometry.h"
#include "Skin/SkinSurface.h"

#include <gtest/gtest.h>

#include <cmath>

using SkinGeometry::Gauge::Segment;
using SkinGeometry::Gauge::TickColor;

namespace {
QList<QPointF> points(std::initializer_list<std::pair<double, double>> list)
{
    QList<QPointF> out;
    for (const auto &[x, y] : list)
        out << QPointF(x, y);
    return out;
}

::testing::AssertionResult samePoints(const QList<QPointF> &actual, const QList<QPointF> &expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " points instead of " << expected.size();
    // Points are matched by index, so the same outline started at another vertex fails. The 1e-9
    // absorbs floating-point rounding only.
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i].x() - expected[i].x()) > 1e-9 || std::abs(actual[i].y() - expected[i].y()) > 1e-9)
            return ::testing::AssertionFailure()
                   << "point " << i << " is (" << actual[i].x() << ", " << actual[i].y() << ") instead of ("
                   << expected[i].x() << ", " << expected[i].y() << ")";
    return ::testing::AssertionSuccess();
}

QList<QPointF> bracketPoints(const QRectF &rect)
{
    // A bracket contributes the end of one leg, the corner and the end of the other leg, so four
    // brackets give 12 points, clockwise from the top left.
    QList<QPointF> out;
    for (const auto &bracket : HUDCorners{}.brackets(rect))
        out << bracket[0] << bracket[1] << bracket[2];
    return out;
}
} // namespace

TEST(HUDCorners, FourOpenBracketsWithFixedLegs)
{
    const struct
    {
        QRectF rect;
        QList<QPointF> expected;
    } cases[] = {
        // The legs stay 16 long on any larger rectangle; only the brackets move apart.
        {{0, 0, 100, 50},
         points({{0, 16},
                 {0, 0},
                 {16, 0},
                 {84, 0},
                 {100, 0},
                 {100, 16},
                 {100, 34},
                 {100, 50},
                 {84, 50},
                 {16, 50},
                 {0, 50},
                 {0, 34}})},
        // Offset rectangle (an inset of 7 inside a sheet).
        {{7, 7, 286, 186},
         points({{7, 23},
                 {7, 7},
                 {23, 7},
                 {277, 7},
                 {293, 7},
                 {293, 23},
                 {293, 177},
                 {293, 193},
                 {277, 193},
                 {23, 193},
                 {7, 193},
                 {7, 177}})},
        // 32 wide: the top and bottom legs meet in the middle.
        {{0, 0, 32, 32},
         points({{0, 16},
                 {0, 0},
                 {16, 0},
                 {16, 0},
                 {32, 0},
                 {32, 16},
                 {32, 16},
                 {32, 32},
                 {16, 32},
                 {16, 32},
                 {0, 32},
                 {0, 16}})},
        // Narrower: they overlap.
        {{0, 0, 20, 20},
         points({{0, 16},
                 {0, 0},
                 {16, 0},
                 {4, 0},
                 {20, 0},
                 {20, 16},
                 {20, 4},
                 {20, 20},
                 {4, 20},
                 {16, 20},
                 {0, 20},
                 {0, 4}})},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(samePoints(bracketPoints(c.rect), c.expected)) << c.rect.width() << "×" << c.rect.height();
}

TEST(SegmentOutline, CutIsLimitedToHalfTheShorterSide)
{
    const struct
    {
        SegmentOutline outline;
        QRectF rect;
        // The requested cut, limited to half the shorter side and not below 0: on 8 × 40 a cut of
        // 5 becomes 8 / 2 = 4.
        qreal cut;
    } cases[] = {
        {{0, 7}, {0, 0, 80, 10}, 5},                              // 7 on a 10-high shape: half the height
        {{0, 7}, {0, 0, 80, 30}, 7},  {{0, 5}, {0, 0, 8, 40}, 4}, // the width is the shorter side
        {{4, 0}, {0, 0, 80, 30}, 0},                              // rounded: no cut
        {{0, -3}, {0, 0, 80, 30}, 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.outline.effectiveCut(c.rect), c.cut) << c.outline.cut << " on " << c.rect.height();

    // The limited cut of 5 removes the top left and bottom right corners, leaving six points. On a
    // shape 10 high each cut reaches the middle, so both slanted edges meet the vertical sides at
    // y = 5.
    EXPECT_TRUE(samePoints((SegmentOutline{0, 7}).cutOutline({0, 0, 80, 10}),
                           points({{5, 0}, {80, 0}, {80, 5}, {75, 10}, {0, 10}, {0, 5}})));
    // A zero cut yields an empty list, not the four corners of the rectangle; the radius of 7 has
    // no part in this outline.
    EXPECT_TRUE((SegmentOutline{7, 0}.cutOutline({0, 0, 80, 10}).isEmpty()));
}

TEST(CyberpunkShapes, PanelClampsAndButtonDoesNot)
{
    EXPECT_TRUE(samePoints((CyberpunkPanelShape{18}).outline({0, 0, 200, 80}),
                           points({{0, 0}, {182, 0}, {200, 18}, {200, 80}, {18, 80}, {0, 62}})));
    // Cut 18 in a rectangle 20 high cuts only 10.
    EXPECT_TRUE(samePoints((CyberpunkPanelShape{18}).outline({0, 0, 100, 20}),
                           points({{0, 0}, {90, 0}, {100, 10}, {100, 20}, {10, 20}, {0, 10}})));
    EXPECT_TRUE(samePoints(CyberpunkButtonShape{}.outline({10, 10, 100, 30}),
                           points({{10, 10}, {110, 10}, {110, 32}, {102, 40}, {10, 40}})));
    // Smaller than 8 on a side: still cut by 8.
    EXPECT_TRUE(
        samePoints(CyberpunkButtonShape{}.outline({0, 0, 6, 6}), points({{0, 0}, {6, 0}, {6, -2}, {-2, 6}, {0, 6}})));
}

TEST(CyberpunkShapes, SurfacesHitOnlyInsideTheirOutline)
{
    // A surface as containment mask: clicks in the cut-off corner miss.
    SkinSurface button;
    button.setSize({100, 30});
    button.setShape(SkinSurface::CyberpunkButton);
    EXPECT_TRUE(button.contains({50, 15}));
    // The bottom left corner stays whole on this shape, so (2, 28) is a hit. The slanted edge runs
    // along x + y = 100 + 30 − 8 = 122, and (99, 29) adds up to 128, beyond it.
    EXPECT_TRUE(button.contains({2, 28}));
    EXPECT_FALSE(button.contains({99, 29}));

    SkinSurface chamfer;
    chamfer.setSize({120, 40});
    // The inset moves the shape to 8 … 112 by 8 … 32. Measured from its top left corner, (9, 9) is
    // (1, 1), and 1 + 1 is below the cut of 6.
    chamfer.setInset(8);
    chamfer.setShape(SkinSurface::Chamfer);
    chamfer.setCut(6);
    EXPECT_FALSE(chamfer.contains({4, 20})); // in the inset margin
    EXPECT_FALSE(chamfer.contains({9, 9}));  // in the cut corner
    EXPECT_TRUE(chamfer.contains({20, 20}));

    SkinSurface segment;
    segment.setSize({80, 10});
    segment.setShape(SkinSurface::SegmentCut);
    segment.setCut(7);
    // The 7-pt cut is limited to 5: (5.5, 1) lies outside a 7 cut but inside a 5 cut.
    EXPECT_TRUE(segment.contains({5.5, 1}));
    EXPECT_FALSE(segment.contains({1, 1}));
}

TEST(OverviewGeometry, HazardStripesAndGrids)
{
    // Stripes start at x = −8 and repeat every 14 while the start is below the width: −8 and 6 fit
    // in 10, but 20 does not. A start equal to the width is left out too, as 34 is further down.
    const auto stripes = SkinGeometry::overviewHazardStripes({10, 4});
    ASSERT_EQ(stripes.size(), 2);
    EXPECT_EQ(stripes[0], (SkinGeometry::Quad{QPointF(-8, 4), QPointF(-3, 0), QPointF(3, 0), QPointF(-2, 4)}));
    EXPECT_EQ(stripes[1][0], QPointF(6, 4));
    EXPECT_EQ(SkinGeometry::overviewHazardStripes({34, 7}).size(), 3); // −8, 6, 20
    EXPECT_TRUE(SkinGeometry::overviewHazardStripes({100, 0}).isEmpty());

    // Cyberpunk grid every 24: no vertical line on a page 0 wide, one line at y = 0 on a page
    // 1 high; eva scan lines stop before the bottom edge.
    EXPECT_TRUE(SkinGeometry::stepsBelow(0, 24).isEmpty());
    EXPECT_EQ(SkinGeometry::stepsBelow(1, 24), (QList<qreal>{0}));
    EXPECT_EQ(SkinGeometry::stepsBelow(12, 4), (QList<qreal>{0, 4, 8}));
}

TEST(OverviewGeometry, BrassEngineLayout)
{
    const struct
    {
        qreal width;
        // The rod fills the space between pistonStart and flywheelX and has length 0 when they
        // meet or cross. In the narrow rows it starts at 150 and ends 74 before the right edge:
        // 290 − 74 − 150 = 66.
        qreal rodWidth;
        // The second cylinder needs a rod of 66; at 65 there is still one.
        int cylinders;
    } cases[] = {
        {224, 0, 1}, {225, 1, 1}, {289, 65, 1}, {290, 66, 2}, {600, 286, 2}, {120, 0, 1},
    };
    for (const auto &c : cases) {
        const auto e = SkinGeometry::brassEngine({c.width, 110});
        EXPECT_DOUBLE_EQ(e.rod.width(), c.rodWidth) << c.width;
        EXPECT_EQ(e.cylinders.size(), c.cylinders) << c.width;
        // The first cylinder is always there, at S + 12 ≥ 162.
        EXPECT_GE(e.cylinders[0].x(), 162) << c.width;
    }
    // A fractional height shows which parts truncate it. The rod, cylinders and rim are centred on
    // 110.7 / 2 = 55.35, so they use it unrounded.
    const auto e = SkinGeometry::brassEngine({600, 110.7});
    EXPECT_DOUBLE_EQ(e.flywheelX, 526);
    EXPECT_DOUBLE_EQ(e.pistonStart, 240);
    // QRectF compares its coordinates approximately, so results such as 55.35 − 4 need not match
    // to the last bit.
    EXPECT_EQ(e.rod, QRectF(240, 55.35 - 4, 286, 8));
    EXPECT_EQ(e.cylinders[0], QRectF(252, 55.35 - 17, 22, 34));
    EXPECT_EQ(e.cylinders[1], QRectF(461, 55.35 - 17, 22, 34));
    EXPECT_EQ(e.rim, QRectF(488, 55.35 - 38, 76, 76));
    ASSERT_EQ(e.spokes.size(), 6);
    // Six spokes stand 60° apart and reach 34 from the hub at x = 526: spoke 0 ends at 560 and
    // spoke 3 at 492. As y grows downwards, spoke 1 points below the centre.
    EXPECT_NEAR(e.spokes[0].p2().x(), 560, 1e-9);
    EXPECT_NEAR(e.spokes[3].p2().x(), 492, 1e-9);
    EXPECT_NEAR(e.spokes[1].p2().y(), 55.35 + 34 * std::sin(M_PI / 3), 1e-9);
    ASSERT_EQ(e.vents.size(), 12);
    EXPECT_EQ(e.vents[0], QRectF(22, 86, 3, 7)); // H truncated: 110 − 24
    EXPECT_EQ(e.vents[11].x(), 88);
    // Unlike the vents, the rivet keeps the fractional height: 110.7 − 10 = 100.7.
    EXPECT_EQ(e.rivets[1], QRectF(590, 100.7, 4, 4));
}

TEST(OverviewGeometry, TickRowAndResonanceBars)
{
    const auto ruler = SkinGeometry::tickRow(25, 1, 5, 5, 3, 2);
    ASSERT_EQ(ruler.size(), 25);
    EXPECT_DOUBLE_EQ(ruler.last().right(), 145);
    for (qsizetype i = 0; i < ruler.size(); ++i) {
        const bool major = i % 5 == 0;
        EXPECT_DOUBLE_EQ(ruler[i].height(), major ? 3 : 2) << i;
        EXPECT_DOUBLE_EQ(ruler[i].center().y(), 1.5) << i; // centred on one line
        EXPECT_DOUBLE_EQ(ruler[i].width(), 1);
    }
    const auto &bars = SkinGeometry::resonanceBarHeights();
    EXPECT_EQ(bars.front(), 17);
    EXPECT_EQ(bars[7], 92);
    EXPECT_EQ(bars.back(), 11);
}

TEST(OverviewGauge, RadiusAndTickPlacement)
{
    // The shorter side decides: 200 / 2 − 9 = 91.
    EXPECT_DOUBLE_EQ(SkinGeometry::Gauge::radius({200, 300}), 91);
    const auto ticks = SkinGeometry::Gauge::ticks({200, 200}, {}, 0, std::nullopt);
    ASSERT_EQ(ticks.size(), 120);
    int majors = 0;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        const bool major = i % 5 == 0;
        majors += ticks[i].major;
        EXPECT_EQ(ticks[i].major, major) << i;
        EXPECT_NEAR(ticks[i].line.length(), major ? 15 : 10, 1e-9) << i;
        // The outer end p2 sits on the radius, so the longer major ticks grow inwards.
        EXPECT_NEAR(QLineF(QPointF(100, 100), ticks[i].line.p2()).length(), 91, 1e-9) << i;
    }
    EXPECT_EQ(majors, 24);
    // Tick 0 sits just clockwise of twelve o'clock, tick 30 just below three o'clock.
    EXPECT_GT(ticks[0].line.p2().x(), 100);
    // Ticks sit in the middle of their slot, at (i + 0.5) / 120 of a turn. Tick 0 is at 1.5°,
    // which gives x = 100 + 91 × sin 1.5° ≈ 102.4 and y ≈ 9.0.
    EXPECT_LT(ticks[0].line.p2().x(), 103);
    EXPECT_LT(ticks[0].line.p2().y(), 10);
    EXPECT_GT(ticks[30].line.p2().y(), 100);
    EXPECT_GT(ticks[30].line.p2().x(), 190);
}

TEST(OverviewGauge, TickColours)
{
    const auto colours = [](const QList<qint64> &bytes, qint64 total, std::optional<double> progress) {
        QList<TickColor> out;
        for (const auto &tick : SkinGeometry::Gauge::ticks({200, 200}, bytes, total, progress))
            out << tick.color;
        return out;
    };
    // Index −1 marks a colour that belongs to no category; a category tick carries its position in
    // the byte list.
    const TickColor rest{TickColor::rest, -1};
    const TickColor accent{TickColor::accent, -1};

    // No totals: every tick on the empty track.
    for (const TickColor &c : colours({}, 100, std::nullopt))
        EXPECT_EQ(c.kind, TickColor::emptyTrack);

    // 30 and 50 of 100 with an empty category between: it neither takes a tick nor shifts the next.
    const auto split = colours({30, 0, 50}, 100, std::nullopt);
    // Categories end at cumulative shares, 0.3 for the first and 0.8 for the last. Tick 35 tests
    // (35 + 0.5) / 120 ≈ 0.2958 and stays in the first; tick 36 falls past 0.3.
    EXPECT_EQ(split[0], (TickColor{TickColor::category, 0}));
    EXPECT_EQ(split[35], (TickColor{TickColor::category, 0})); // f = 0.2958
    EXPECT_EQ(split[36], (TickColor{TickColor::category, 2})); // f = 0.3042
    EXPECT_EQ(split[95], (TickColor{TickColor::category, 2})); // f = 0.7958
    EXPECT_EQ(split[96], rest);                                // beyond the last category
    EXPECT_EQ(split[119], rest);
    EXPECT_EQ(split.count(TickColor{TickColor::category, 1}), 0);

    // A whole below 1 counts as 1.
    for (const TickColor &c : colours({1}, 0, std::nullopt))
        EXPECT_EQ(c, (TickColor{TickColor::category, 0}));

    // Progress 0.5 lights ticks 0 … 59 and leaves 60 … 119; the totals are ignored.
    const auto half = colours({100}, 100, 0.5);
    // Tick 59 has (59 + 0.5) / 120 ≈ 0.496, below 0.5, and tick 60 has about 0.504, above it.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(half[i], i < 60 ? accent : rest) << i;
    // A progress of 0 is still progress: the ticks rest instead of taking the empty-track colour
    // that an empty byte list gives without progress.
    for (const TickColor &c : colours({}, 0, 0.0))
        EXPECT_EQ(c, rest);
    for (const TickColor &c : colours({}, 0, 1.0))
        EXPECT_EQ(c, accent);
}

TEST(OverviewGauge, RingSegments)
{
    const auto same = [](const QList<Segment> &actual, const QList<Segment> &expected) {
        if (actual.size() != expected.size())
            return ::testing::AssertionFailure() << actual.size() << " segments instead of " << expected.size();
        for (qsizetype i = 0; i < actual.size(); ++i)
            if (std::abs(actual[i].from - expected[i].from) > 1e-12 || std::abs(actual[i].to - expected[i].to) > 1e-12
                || actual[i].index != expected[i].index)
                return ::testing::AssertionFailure() << "segment " << i << " is " << actual[i].from << " … "
                                                     << actual[i].to << " #" << actual[i].index;
        return ::testing::AssertionSuccess();
    };
    using SkinGeometry::Gauge::segments;
    const struct
    {
        const char *name;
        QList<qint64> bytes;
        // Shares are taken from this total, not from the sum of the bytes. 1 of 1000 is 0.001, so
        // its gap shrinks to 0.001 / 4 = 0.00025; the next share begins at 0.001 and is drawn from
        // 0.006.
        qint64 total;
        std::optional<double> progress;
        // Fractions of a turn, normally with 0.005 removed at each end as a gap: 30 of 100 gives
        // 0.005 … 0.295. An empty category draws nothing, yet the next one keeps its index.
        // Progress gives one segment with index −1, or none when it is zero, negative or not
        // finite.
        QList<Segment> expected;
    } cases[] = {
        {"two categories, a zero between", {30, 0, 50}, 100, std::nullopt, {{0.005, 0.295, 0}, {0.305, 0.795, 2}}},
        {"negative bytes count as 0", {-10, 50}, 100, std::nullopt, {{0.005, 0.495, 1}}},
        // A small share gives up a quarter at each end, never more.
        {"tiny share", {1, 99}, 1000, std::nullopt, {{0.00025, 0.00075, 0}, {0.006, 0.095, 1}}},
        // More than the whole: not clamped to the turn.
        {"past the turn", {80, 40}, 100, std::nullopt, {{0.005, 0.795, 0}, {0.805, 1.195, 1}}},
        {"whole below 1", {1}, 0, std::nullopt, {{0.005, 0.995, 0}}},
        {"empty", {}, 100, std::nullopt, {}},
        {"progress 1", {50}, 100, 1.0, {{0.005, 0.995, -1}}},
        {"progress 0.5", {}, 0, 0.5, {{0.005, 0.495, -1}}},
        {"progress 0.001", {}, 0, 0.001, {{0.00025, 0.00075, -1}}},
        {"progress 0", {50}, 100, 0.0, {}},
        {"progress negative", {}, 0, -0.2, {}},
        {"progress not a number", {}, 0, std::nan(""), {}},
        {"progress infinite", {}, 0, INFINITY, {}},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(same(segments(c.bytes, c.total, c.progress), c.expected)) << c.name;
}

TEST(OverviewGauge, OctagonAndTrimming)
{
    const auto oct = SkinGeometry::Gauge::octagon({0, 0}, 100);
    const double a = 100 * std::cos(67.5 * M_PI / 180); // 38.27
    const double b = 100 * std::sin(67.5 * M_PI / 180); // 92.39
    // Flat edges on top (vertices 7 and 0) and at the bottom (3 and 4); k = 0 is the right end
    // of the top edge and the vertices run clockwise on screen.
    EXPECT_TRUE(samePoints((QList<QPointF>{oct[0], oct[1], oct[3], oct[4], oct[7]}),
                           points({{a, -b}, {b, -a}, {a, b}, {-a, b}, {-a, -b}})));

    // The perimeter is 40, so 0.1 … 0.3 runs from distance 4 to 12: start at (4, 0), keep the
    // corner (10, 0), stop at (10, 2).
    const QList<QPointF> square = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    using SkinGeometry::Gauge::trimmedPolygon;
    const struct
    {
        // Values below 0 act as 0 and values above 1 as 1. An interval that is empty or reversed
        // yields no points, as 1.05 … 1.2 does once both ends are at 1.
        double from;
        double to;
        QList<QPointF> expected;
    } cases[] = {
        {0, 0.25, points({{0, 0}, {10, 0}})},
        {0.1, 0.3, points({{4, 0}, {10, 0}, {10, 2}})},
        {0.25, 0.5, points({{10, 0}, {10, 10}})},
        {0, 1, points({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}})},
        // Past the end of the perimeter: stops at the starting vertex.
        {0.9, 1.2, points({{0, 4}, {0, 0}})},
        {1.05, 1.2, {}},
        {0.5, 0.5, {}},
        {0.6, 0.4, {}},
        {-0.5, 0.1, points({{0, 0}, {4, 0}})},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(samePoints(trimmedPolygon(square, c.from, c.to), c.expected)) << c.from << " … " << c.to;

    // An eva segment follows the octagon's edges: 0 … 0.125 is exactly the first edge.
    QList<QPointF> octagon(oct.begin(), oct.end());
    EXPECT_TRUE(samePoints(trimmedPolygon(octagon, 0, 0.125), (QList<QPointF>{oct[0], oct[1]})));
}
