/*
 * Checks the skin drawing code on three levels: pure geometry against tables of hand-worked
 * numbers, painters by sampling pixels of small images, and text shortening by laying the result
 * out again. The shadow tests form a chain. A slow reference blur written here vouches for
 * shadowImage, shadowImage then serves as the expected result for cachedShadow once its patches
 * are expanded, and for what a SkinSurface paints. When several of them fail together, start with
 * the comparison against the reference blur, since the later ones build on it.
 */
#include "Skin/SkinGeometry.h"
#include "Skin/SkinPainters.h"
#include "Skin/SkinKit.h"
#include "Skin/SkinSurface.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using SkinGeometry::Quad;

namespace {
// Lets the tables list corners as plain number pairs. The order given is kept, and the comparisons
// are between lists, so a right set of points in another order still fails.
QList<QPointF> points(std::initializer_list<std::pair<double, double>> list)
{
    QList<QPointF> out;
    for (const auto &[x, y] : list)
        out << QPointF(x, y);
    return out;
}

// Absolute tolerance on both axes, for gear tooth ends that come from angles and may carry
// rounding in the last digits.
bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}
} // namespace

// The expected order starts on the top edge after the cut and runs clockwise: left + cut, right,
// bottom − cut, right − cut, left, top + cut. Only the top left and bottom right corners are cut.
// For the rectangle at (10, 20) sized 50 by 30 with cut 5, the right edge is 60 and the bottom 50,
// giving (60, 45) and (55, 50) for the lower cut.
TEST(SkinGeometry, CutCornerOutlines)
{
    const struct
    {
        QRectF rect;
        qreal cut;
        QList<QPointF> expected;
    } cases[] = {
        {{0, 0, 100, 40}, 6, points({{6, 0}, {100, 0}, {100, 34}, {94, 40}, {0, 40}, {0, 6}})},
        // Cut 0: the plain rectangle, two corners visited twice.
        {{0, 0, 100, 40}, 0, points({{0, 0}, {100, 0}, {100, 40}, {100, 40}, {0, 40}, {0, 0}})},
        // An offset rectangle shifts every point.
        {{10, 20, 50, 30}, 5, points({{15, 20}, {60, 20}, {60, 45}, {55, 50}, {10, 50}, {10, 25}})},
        {{0, 0, 100, 60}, 12, points({{12, 0}, {100, 0}, {100, 48}, {88, 60}, {0, 60}, {0, 12}})},
        // Not clamped: the outline leaves the rectangle.
        {{0, 0, 10, 10}, 30, points({{30, 0}, {10, 0}, {10, -20}, {-20, 10}, {0, 10}, {0, 30}})},
    };
    // Both shape types must give the same six points, so one table serves the two; the cut is
    // printed to tell which row failed.
    for (const auto &c : cases) {
        EXPECT_EQ(ChamferShape{c.cut}.outline(c.rect), c.expected) << c.cut;
        EXPECT_EQ(ResonanceCutShape{c.cut}.outline(c.rect), c.expected) << c.cut;
    }
}

// The limit is exclusive: with steps of 16, a length of 48 stops at 32, while 49 still takes 48. A
// zero or negative length yields no steps at all.
TEST(SkinGeometry, StepsStopBeforeTheEdge)
{
    EXPECT_EQ(SkinGeometry::stepsBelow(48, 16), (QList<qreal>{0, 16, 32}));
    EXPECT_EQ(SkinGeometry::stepsBelow(49, 16), (QList<qreal>{0, 16, 32, 48}));
    EXPECT_EQ(SkinGeometry::stepsBelow(1, 4), (QList<qreal>{0}));
    EXPECT_TRUE(SkinGeometry::stepsBelow(0, 16).isEmpty());
    EXPECT_TRUE(SkinGeometry::stepsBelow(-5, 16).isEmpty());
    // The third argument is the first position and may be negative: −4, 6, 16, and then 26 is no
    // longer below 25.
    EXPECT_EQ(SkinGeometry::stepsBelow(25, 10, -4), (QList<qreal>{-4, 6, 16}));
}

// A stripe leans to the right by the height of the strip, and the first starts that far before the
// left edge so that its top begins at 0. A quad lists bottom left, top left, top right, bottom
// right.
TEST(SkinGeometry, HazardStripes)
{
    // eva: 4 high, stripes 4 wide every 10, the first covering the leading corner.
    const auto eva = SkinGeometry::hazardStripes({25, 4}, 10, 4);
    // The bottom left corners stand at −4, 6 and 16; the next would be 26, past the width of 25.
    ASSERT_EQ(eva.size(), 3);
    EXPECT_EQ(eva[0], (Quad{QPointF(-4, 4), QPointF(0, 0), QPointF(4, 0), QPointF(0, 4)}));
    EXPECT_EQ(eva[2][0], QPointF(16, 4));
    // industrial: 5 wide every 14; the status bar: 3 wide every 9 on a 3-high strip.
    const auto industrial = SkinGeometry::hazardStripes({30, 4}, 14, 5);
    ASSERT_EQ(industrial.size(), 3);
    // The second stripe starts at −4 + 14 = 10 at the bottom and 4 further right at the top, and
    // both edges are 5 long: 10 to 15 below, 14 to 19 above.
    EXPECT_EQ(industrial[1], (Quad{QPointF(10, 4), QPointF(14, 0), QPointF(19, 0), QPointF(15, 4)}));
    // A height of 3 makes the lean 3 as well, so the starts are −3, 6 and 15, and the first
    // stripe's top runs from 0 to 3.
    const auto status = SkinGeometry::hazardStripes({20, 3}, 9, 3);
    EXPECT_EQ(status.size(), 3);
    EXPECT_EQ(status[0][2], QPointF(3, 0));
    // A strip without width or height has no stripes. The zero width needs care, because a first
    // start of −4 would still count as below 0.
    EXPECT_TRUE(SkinGeometry::hazardStripes({0, 4}, 10, 4).isEmpty());
    EXPECT_TRUE(SkinGeometry::hazardStripes({100, 0}, 10, 4).isEmpty());
}

TEST(SkinGeometry, ResonanceWave)
{
    // Even without any width the wave has its starting point, so callers get a list with one entry
    // rather than an empty one.
    const auto none = SkinGeometry::resonanceWave({0, 100});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].x(), 0);

    const auto wave = SkinGeometry::resonanceWave({100, 200});
    // 51 points over a width of 100 mean a step of 2 with both ends included.
    ASSERT_EQ(wave.size(), 51);
    EXPECT_EQ(wave.last().x(), 100); // the width itself when the steps land on it
    EXPECT_EQ(SkinGeometry::resonanceWave({101, 200}).last().x(), 100);
    // Baseline at 76 % of the height; the swing is at most 54·e + 8.
    const double baseline = 0.76 * 200;
    for (const QPointF &p : wave) {
        const double t = p.x() / 100;
        // The envelope is 1 in the middle and falls evenly to 0.2 + 0.8 · 0.25 = 0.4 at both ends.
        // The allowed swing is therefore 62 at the centre and 29.6 at the sides; the 1e-9 below
        // only absorbs rounding.
        const double e = 0.2 + 0.8 * (1 - 1.5 * std::abs(t - 0.5));
        EXPECT_LE(std::abs(p.y() - baseline), 54 * e + 8 + 1e-9) << p.x();
    }
    // The first point pins the phase as well as the bound: at x = 0 only the large term counts,
    // 152 + 21.6 · sin(0.5), or about 162.36.
    EXPECT_NEAR(wave[0].y(), baseline + 54 * 0.4 * std::sin(0.5), 1e-9);
}

// Four corner rivets sit 18 in from the edges. Further pairs, one at the top and one at the
// bottom, follow at x = 90, 270 and so on while x is below the width less 60. At width 150 that
// limit is 90, so not even the first pair fits.
TEST(SkinGeometry, BackdropRivets)
{
    EXPECT_EQ(SkinGeometry::backdropRivets({150, 300}).size(), 4);
    const auto wide = SkinGeometry::backdropRivets({400, 300});
    ASSERT_EQ(wide.size(), 8);
    // Order matters here: the corners come first, row by row, and then the pairs from left to
    // right with the top rivet before the bottom one.
    EXPECT_EQ(wide.mid(0, 4), points({{18, 18}, {382, 18}, {18, 282}, {382, 282}}));
    EXPECT_EQ(wide.mid(4), points({{90, 18}, {90, 282}, {270, 18}, {270, 282}}));
    // 270 is not below 330 − 60.
    EXPECT_EQ(SkinGeometry::backdropRivets({330, 300}).size(), 6);
}

// Ticks start at 24 and come every 12, strictly below the length, so a ruler of 24 has none. Those
// at multiples of 60 are major.
TEST(SkinGeometry, RulerTicks)
{
    EXPECT_TRUE(SkinGeometry::rulerTicks(24).isEmpty());
    const auto ticks = SkinGeometry::rulerTicks(100);
    QList<qreal> positions;
    QList<qreal> majors;
    for (const auto &t : ticks) {
        positions << t.position;
        if (t.major)
            majors << t.position;
    }
    EXPECT_EQ(positions, (QList<qreal>{24, 36, 48, 60, 72, 84, 96}));
    EXPECT_EQ(majors, (QList<qreal>{60}));
    // One unit past 120 is enough for the tick at 120 to appear, which is also the second major
    // one.
    EXPECT_EQ(SkinGeometry::rulerTicks(121).last().position, 120);
    EXPECT_TRUE(SkinGeometry::rulerTicks(121).last().major);
}

// Screws are inset by 20 on both axes. Screws and corners share the order top left, top right,
// bottom left, bottom right. The two seams lie at 22 % and 78 % of the length, mirrored about the
// middle.
TEST(SkinGeometry, ScrewsCornersAndSeams)
{
    EXPECT_EQ(SkinGeometry::backdropScrews({200, 100}), points({{20, 20}, {180, 20}, {20, 80}, {180, 80}}));
    EXPECT_EQ(SkinGeometry::corners({30, 10}), points({{0, 0}, {30, 0}, {0, 10}, {30, 10}}));
    const auto seams = SkinGeometry::seamPositions(1000);
    EXPECT_DOUBLE_EQ(seams[0], 220);
    EXPECT_DOUBLE_EQ(seams[1], 780);
}

TEST(SkinGeometry, SteamGear)
{
    // The centre is at 80 % of the width and 76 % of the height: 0.8 · 1000 = 800 and 0.76 · 700 =
    // 532.
    const auto gear = SkinGeometry::steamGear({1000, 700});
    EXPECT_EQ(gear.centre, QPointF(800, 532));
    EXPECT_DOUBLE_EQ(gear.radius, 140);
    EXPECT_DOUBLE_EQ(gear.hubRadius, 0.38 * 140);
    ASSERT_EQ(gear.teeth.size(), 16);
    // A tooth is a line across the rim, from 8 inside the radius to 8 outside: 140 − 8 and 140 + 8
    // added to the centre's x give 932 and 948. Tooth 0 points along the positive x axis.
    EXPECT_TRUE(near(gear.teeth[0].p1(), {932, 532}));
    EXPECT_TRUE(near(gear.teeth[0].p2(), {948, 532}));
    // 16 teeth are 22.5° apart, so the fourth step is 90°. With y growing downwards that is below
    // the centre, at 532 + 132 = 664.
    EXPECT_TRUE(near(gear.teeth[4].p1(), {800, 664})); // a quarter turn points down
}

TEST(SkinGeometry, ShownStretchCoversTheViewAndHalfAViewAroundItInSteps)
{
    // An item 5000 long from 200 in the content, under a view 600 long (steps of 300).
    const struct
    {
        // Start and stretch are measured from the item's own top, while top and viewTop are
        // positions in the content. For the view in the middle, 2000 − 200 − 300 = 1500 is already
        // a multiple of 300. At 2090 the same sum gives 1590, which rounds down to 1500, so a
        // small scroll changes nothing; at 2300 it gives 1800. The stretch of 1500 is the view,
        // half a view on both sides and one step of slack.
        const char *name;
        qreal top;
        qreal length;
        qreal viewTop;
        qreal start;
        qreal stretch;
    } cases[] = {
        {"view at the top", 200, 5000, 0, 0, 1500},
        {"view in the middle", 200, 5000, 2000, 1500, 1500},
        {"a little further stays", 200, 5000, 2090, 1500, 1500},
        {"a step further moves", 200, 5000, 2300, 1800, 1500},
        {"view at the end", 200, 5000, 4600, 3900, 1100},
        {"item below the view", 2000, 5000, 0, 0, 1500},
        {"item above the view", 200, 5000, 9000, 4999, 1},
        {"item shorter than the stretch", 200, 900, 0, 0, 900},
        {"empty item", 200, 0, 0, 0, 0},
        {"no view", 200, 5000, 0, 0, 5000},
    };
    // The ends are clamped. Near the bottom 4600 − 200 − 300 = 4100 rounds down to 3900, which
    // leaves 1100 of the 5000. An item wholly above the view keeps its last unit, 4999 to 5000,
    // instead of going empty.
    for (const auto &c : cases) {
        // The table has no column for the view length, so the one case without a view is picked by
        // its name. QByteArray makes this a comparison of text rather than of pointers. Renaming
        // that case would change what it tests.
        const qreal viewLength = QByteArray(c.name) == "no view" ? 0 : 600;
        const SkinGeometry::Stretch s = SkinGeometry::shownStretch(c.top, c.length, c.viewTop, viewLength);
        EXPECT_DOUBLE_EQ(s.start, c.start) << c.name;
        EXPECT_DOUBLE_EQ(s.length, c.stretch) << c.name;
        // Whatever of the item the view shows lies inside.
        const qreal shownFrom = std::max<qreal>(0, c.viewTop - c.top);
        // Both ends are in item coordinates. If the view misses the item, shownTo does not exceed
        // shownFrom and the check is skipped: for the item above the view they are 5000 and 8800.
        const qreal shownTo = std::min<qreal>(c.length, c.viewTop + viewLength - c.top);
        if (shownTo > shownFrom) {
            EXPECT_LE(s.start, shownFrom) << c.name;
            EXPECT_GE(s.start + s.length, shownTo) << c.name;
        }
    }
}

// Fractions are held within 0 to 1. A total of zero or less gives 0, and so do values or totals
// that are not finite; infinity counts as unknown rather than as complete.
TEST(SkinGeometry, ProgressFractionAndSegments)
{
    const struct
    {
        double value;
        double total;
        double fraction;
    } fractions[] = {
        {0.5, 1, 0.5}, {3, 4, 0.75},         {5, 4, 1},        {-1, 4, 0},           {1, 0, 0},
        {1, -2, 0},    {std::nan(""), 1, 0}, {INFINITY, 1, 0}, {1, std::nan(""), 0},
    };
    for (const auto &f : fractions)
        EXPECT_DOUBLE_EQ(SkinGeometry::progressFraction(f.value, f.total), f.fraction) << f.value << "/" << f.total;

    // Lit segments round up, so the slightest progress shows: 0.0001 · 42 lights one and 0.999 ·
    // 32 = 31.968 lights all 32. Exactly nothing lights none, and exactly 1/32 of 32 must stay at
    // one instead of tipping over to two.
    const struct
    {
        double fraction;
        int count;
        int lit;
    } segments[] = {
        {0.5, 26, 13}, {0.01, 26, 1}, {0, 26, 0}, {1, 26, 26}, {0.0001, 42, 1}, {0.999, 32, 32}, {1.0 / 32, 32, 1},
    };
    for (const auto &s : segments)
        EXPECT_EQ(SkinGeometry::litSegments(s.fraction, s.count), s.lit) << s.fraction << " of " << s.count;

    // 42 segments have 41 gaps between them and none after the last: 41 · 1.5 = 61.5, which leaves
    // 238.5 to share, and the last segment ends flush at 300. In the narrow case further down, 25
    // gaps already need 37.5 of the 20 there are.
    const auto precision = SkinGeometry::segmentRects(300, 3, 42, 1.5);
    ASSERT_EQ(precision.size(), 42);
    EXPECT_NEAR(precision[0].width(), (300 - 61.5) / 42, 1e-9);
    EXPECT_NEAR(precision.last().right(), 300, 1e-9);
    EXPECT_EQ(precision[0].height(), 3);
    // Too narrow for the gaps: zero-width segments, never negative ones.
    for (const QRectF &r : SkinGeometry::segmentRects(20, 3, 26, 1.5))
        EXPECT_EQ(r.width(), 0);
}

TEST(SkinSurface, InsideOutlinesKeepTheirCorners)
{
    // A chamfer moved inwards by d keeps its 45° edge parallel: the edge line moves by d.
    const QRectF rect(0, 0, 100, 40);
    // The last argument is the inset. Moving the line x + y = 6 inwards by 0.5 gives x + y =
    // 6.707, so the inset rectangle needs a cut of about 5.707. Keeping the cut at 6 would put the
    // edge 0.707 away and make the border uneven at the corner.
    const QPainterPath inner = SkinSurface::outline(SkinSurface::Chamfer, rect, 0, 6, 0.5);
    const QPolygonF poly = inner.toFillPolygon();
    // Distance from the original cut edge x + y = 6 to the inner one is 0.5.
    const QPointF first = poly.first();
    EXPECT_NEAR((first.x() + first.y() - 6) / std::sqrt(2.0), 0.5, 1e-9);
    // A rectangle without width gives an empty path, not a degenerate line.
    EXPECT_TRUE(SkinSurface::outline(SkinSurface::RoundedRect, QRectF(0, 0, 0, 10), 4, 0).isEmpty());
}

// A continuous corner eases into its sides: it still curves where a circular corner of the same
// radius has already met the side, and it keeps to the rectangle.
TEST(SkinSurface, ContinuousCornersEaseIntoTheSides)
{
    const QRectF rect(0, 0, 120, 60);
    const qreal radius = 10;
    const QPainterPath circular = SkinSurface::outline(SkinSurface::RoundedRect, rect, radius, 0);
    const QPainterPath continuous = SkinSurface::outline(SkinSurface::ContinuousRect, rect, radius, 0);
    EXPECT_EQ(continuous.boundingRect(), rect);
    // At (10.5, 0.1) the circular arc, which ends at x = 10, has already become the straight top
    // side, while the eased corner still runs below this point.
    const QPointF justPastTheArc(radius * 1.05, 0.1);
    EXPECT_TRUE(circular.contains(justPastTheArc));
    EXPECT_FALSE(continuous.contains(justPastTheArc));
    for (const QPointF corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        // One hundredth of the way to the centre is (0.6, 0.3) here, near enough to the corner to
        // lie outside the curve, and it turns with the corner being tested.
        const QPointF inwards = (rect.center() - corner) / 100;
        EXPECT_FALSE(continuous.contains(corner + inwards)) << corner.x() << "," << corner.y();
    }
    // The middles of the sides must still be filled right up to the edge, so the easing may not
    // run along the whole side.
    EXPECT_TRUE(continuous.contains(QPointF(rect.center().x(), 0.05)));
    EXPECT_TRUE(continuous.contains(QPointF(0.05, rect.center().y())));
    // Too little room for two corners: the radius gives way, the outline stays inside.
    const QRectF narrow(0, 0, 20, 12);
    // Two corners of 10 do not fit into a height of 12. Comparing the whole bounding box also
    // catches an outline that shrinks away from the sides.
    EXPECT_EQ(SkinSurface::outline(SkinSurface::ContinuousRect, narrow, 10, 0).boundingRect(), narrow);
}

TEST(SkinPainters, HazardStripPaintsGroundAndStripes)
{
    QImage image(40, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    SkinPainters::hazardStrip(p, QSizeF(40, 4), QColor(255, 212, 0), Qt::black, 10, 4);
    // Painting has to be finished before the pixels are read.
    p.end();
    int yellow = 0;
    int black = 0;
    // Samples one row across the slanted stripes. With 4 of every 10 columns in a stripe, 40
    // columns split into about 16 and 24. The limits sit lower because blended pixels at the
    // slanted edges may count as neither colour.
    for (int x = 0; x < 40; ++x) {
        const QColor c = image.pixelColor(x, 2);
        yellow += c.red() > 200 && c.green() > 150 && c.blue() < 60;
        black += c.red() < 60 && c.green() < 60;
    }
    EXPECT_GT(yellow, 15);
    EXPECT_GT(black, 10);
}

TEST(SkinPainters, MechanicalBackdropsDrawTheirFittings)
{
    const auto render = [](AppSkin skin, bool hazard) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        SkinPainters::mechanicalBackdrop(p, image.size(), skin, hazard);
        return image;
    };
    // The sampled spots are positions that backdropRivets gives for 400 by 300: a corner at (18,
    // 18) and the bottom rivet of the pair at 270. Changing the rivet layout means changing them
    // too.
    const QImage industrial = render(AppSkin::industrial, true);
    EXPECT_GT(industrial.pixelColor(18, 18).alpha(), 150);   // a rivet head
    EXPECT_GT(industrial.pixelColor(270, 282).alpha(), 150); // a rivet of the bottom row
    EXPECT_GT(industrial.pixelColor(2, 1).alpha(), 200);     // the hazard strip along the top
    EXPECT_LT(render(AppSkin::industrial, false).pixelColor(2, 1).alpha(), 100);
    // Steam and precision never show the strip.
    EXPECT_LT(render(AppSkin::steam, true).pixelColor(2, 1).alpha(), 100);
    // Precision has screws, inset by 20, in place of the rivets inset by 18.
    const QImage precision = render(AppSkin::precision, false);
    EXPECT_GT(precision.pixelColor(20, 20).alpha(), 30); // a screw body
    // The rivet spot may be at most as opaque as the centre of the bottom left screw; adding 1
    // turns the strict comparison into one that allows equality.
    EXPECT_LT(precision.pixelColor(18, 282).alpha(), precision.pixelColor(20, 280).alpha() + 1);
}

TEST(SkinSurfaceShadow, CachedShadowsMatchAndAreShared)
{
    const QRectF rect(4, 4, 120, 60);
    const QRectF area(0, 0, 128, 68);
    const QColor color(0, 0, 0, 80);
    const QImage direct = SkinSurface::shadowImage(SkinSurface::outline(SkinSurface::RoundedRect, rect, 8, 0), area,
                                                   color, 12, QPointF(0, 4), 2.0);
    const SkinSurface::Patches first =
        SkinSurface::cachedShadow(SkinSurface::RoundedRect, rect, 8, 0, area, color, 12, QPointF(0, 4), 2.0);
    const SkinSurface::Patches second =
        SkinSurface::cachedShadow(SkinSurface::RoundedRect, rect, 8, 0, area, color, 12, QPointF(0, 4), 2.0);
    // A cached shadow is held as patches and only becomes a full image through expanded, so that
    // is the form compared with the direct blur.
    EXPECT_EQ(first.expanded(2.0), direct);
    // Checked separately, because comparing two images looks at their pixels and not at the device
    // pixel ratio.
    EXPECT_EQ(first.expanded(2.0).devicePixelRatio(), 2.0);
    // The second surface reuses the first one's pixels.
    EXPECT_EQ(second.image.cacheKey(), first.image.cacheKey());

    // Any change of shape, colour, blur or offset is a different shadow.
    const SkinSurface::Patches otherColour = SkinSurface::cachedShadow(SkinSurface::RoundedRect, rect, 8, 0, area,
                                                                       QColor(255, 0, 0, 80), 12, QPointF(0, 4), 2.0);
    const SkinSurface::Patches otherShape =
        SkinSurface::cachedShadow(SkinSurface::Chamfer, rect, 8, 6, area, color, 12, QPointF(0, 4), 2.0);
    const SkinSurface::Patches otherOffset =
        SkinSurface::cachedShadow(SkinSurface::RoundedRect, rect, 8, 0, area, color, 12, QPointF(0, 6), 2.0);
    // Compared by pixels, so that a cache key missing one of these inputs shows up as the first
    // shadow being handed out again.
    EXPECT_NE(otherColour.expanded(2.0), first.expanded(2.0));
    EXPECT_NE(otherShape.expanded(2.0), first.expanded(2.0));
    EXPECT_NE(otherOffset.expanded(2.0), first.expanded(2.0));
}

TEST(SkinSurfaceShadow, CardsDifferingInTheirStraightSidesShareTheBlur)
{
    const QColor color(0, 0, 0, 80);
    const QRectF shortCard(24, 24, 400, 120);
    const QRectF tallCard(24, 24, 400, 300);
    const QRectF wideCard(24, 24, 700, 120);
    // The same margin of 24 around every card keeps corners and edges at equal distances from the
    // area, leaving only the length of the straight sides to differ.
    const QRectF areas[] = {shortCard.adjusted(-24, -24, 24, 24), tallCard.adjusted(-24, -24, 24, 24),
                            wideCard.adjusted(-24, -24, 24, 24)};
    std::vector<SkinSurface::Patches> shadows;
    for (const QRectF &area : areas) {
        const QRectF card = area.adjusted(24, 24, -24, -24);
        shadows.push_back(
            SkinSurface::cachedShadow(SkinSurface::RoundedRect, card, 12, 0, area, color, 18, QPointF(0, 8), 1));
        // Sharing must not cost accuracy: the common patches, stretched by each card's own extra
        // lengths, still have to give that card's full shadow.
        EXPECT_EQ(shadows.back().expanded(1),
                  SkinSurface::shadowImage(SkinSurface::outline(SkinSurface::RoundedRect, card, 12, 0), area, color, 18,
                                           QPointF(0, 8), 1));
    }
    EXPECT_EQ(shadows[1].image.cacheKey(), shadows[0].image.cacheKey());
    EXPECT_EQ(shadows[2].image.cacheKey(), shadows[0].image.cacheKey());
    // A different corner is a different blur.
    EXPECT_NE(SkinSurface::cachedShadow(SkinSurface::RoundedRect, shortCard, 6, 0, areas[0], color, 18, QPointF(0, 8),
                                        1)
                  .image.cacheKey(),
              shadows[0].image.cacheKey());
}

namespace {
// The shadow as defined: the path's coverage through three box blurs (rows, then columns, each
// rounded to 8 bits, edges reading as zero), tinted, the path cut out.
QImage referenceShadow(const QPainterPath &path, const QRectF &area, const QColor &color, qreal radius,
                       const QPointF &offset, qreal ratio)
{
    // Rounded up, so that a partly covered last pixel still belongs to the image.
    const int w = int(std::ceil(area.width() * ratio));
    const int h = int(std::ceil(area.height() * ratio));
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        // The offset moves only the blurred mask. It is in item units, since the scale was set
        // first.
        p.translate(-area.topLeft() + offset);
        p.fillPath(path, Qt::black);
    }
    std::vector<int> a(size_t(w) * h);
    // Read through the scan line, because image rows may be padded beyond the width.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = mask.constScanLine(y)[x];
    const qreal sigma = radius / 2.0 * ratio;
    // Three boxes of width 2r + 1 have a variance of r(r + 1) together; setting that equal to
    // sigma² and solving gives this radius. A blur of 18 at ratio 1 has sigma 9, so (√325 − 1) / 2
    // = 8.51 rounds to 9 and the window is 19. The lower limit of 1 means even a tiny blur softens
    // a little.
    const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    const int window = 2 * r + 1;
    const auto at = [&](const std::vector<int> &v, int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[size_t(y) * w + x];
    };
    // Even passes run along rows and odd ones along columns, three of each in turn. The rounding
    // after a pass feeds the next one, so the results must be written to a second buffer and not
    // over values still to be read.
    for (int pass = 0; pass < 6; ++pass) {
        std::vector<int> next(a.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int d = -r; d <= r; ++d)
                    sum += pass % 2 == 0 ? at(a, x + d, y) : at(a, x, y + d);
                // Adding half the window rounds to the nearest whole: with a window of 19, a sum
                // of 100 gives 5 and a sum of 105 gives 6.
                next[size_t(y) * w + x] = (sum + window / 2) / window;
            }
        a = next;
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    // The format stores premultiplied colours and setPixel writes values as they are, hence the
    // conversion. Coverage scales the colour's alpha and the division truncates: 128 · 120 / 255
    // gives 60.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.setPixel(x, y,
                         qPremultiply(qRgba(color.red(), color.green(), color.blue(),
                                            a[size_t(y) * w + x] * color.alpha() / 255)));
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    // No offset this time: the shape itself is removed, not its shifted shadow, so a translucent
    // surface does not show its own shadow through.
    p.translate(-area.topLeft());
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.fillPath(path, Qt::black);
    p.end();
    // Set last. The painter above scales by hand, and an image that already had the ratio would be
    // scaled a second time.
    out.setDevicePixelRatio(ratio);
    return out;
}
} // namespace

TEST(SkinSurfaceShadow, ShadowsMatchThePlainBlurEverywhere)
{
    // Cards with room for the blur around them, shapes cut by the area's edge, blurs wider than
    // the shape, and a shape with no fully covered row.
    struct Case
    {
        const char *what;
        SkinSurface::Shape shape;
        QRectF rect;
        QRectF area;
        qreal blur;
        QPointF offset;
        qreal ratio;
    };
    const Case cases[] = {
        {"card", SkinSurface::RoundedRect, QRectF(40, 40, 200, 90), QRectF(0, 0, 280, 170), 18, {0, 10}, 1},
        {"continuous card",
         SkinSurface::ContinuousRect,
         QRectF(40, 40, 200, 90),
         QRectF(0, 0, 280, 170),
         18,
         {0, 10},
         1},
        {"card, fine blur", SkinSurface::RoundedRect, QRectF(40, 40, 200, 90), QRectF(0, 0, 280, 170), 4, {0, 2}, 1},
        {"card on a dense screen",
         SkinSurface::Chamfer,
         QRectF(20, 20, 120, 60),
         QRectF(0, 0, 160, 100),
         10,
         {3, 4},
         2},
        {"shape beyond the area", SkinSurface::Rectangle, QRectF(-10, 5, 150, 40), QRectF(0, 0, 120, 60), 8, {0, 0}, 1},
        {"blur wider than the shape",
         SkinSurface::Ellipse,
         QRectF(30, 30, 20, 16),
         QRectF(0, 0, 80, 76),
         30,
         {0, 0},
         1},
        {"thin sliver", SkinSurface::Rectangle, QRectF(10, 20.5, 100, 0.4), QRectF(0, 0, 120, 40), 6, {0, 0}, 1},
        {"fractional ratio", SkinSurface::Capsule, QRectF(12, 12, 90, 30), QRectF(0, 0, 114, 54), 7, {1, 2}, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every shape gets the same radius of 10 and cut of 8, which keeps the table to placement,
        // blur and ratio.
        const QPainterPath path = SkinSurface::outline(c.shape, c.rect, 10, 8);
        const QColor color(20, 40, 60, 120);
        const QImage shadow = SkinSurface::shadowImage(path, c.area, color, c.blur, c.offset, c.ratio);
        const QImage expected = referenceShadow(path, c.area, color, c.blur, c.offset, c.ratio);
        // Stops here on a mismatch, because the loop below reads both images at the same
        // coordinates.
        ASSERT_EQ(shadow.size(), expected.size());
        // Counted instead of checked one by one, so a broken blur reports a single number per case
        // and not thousands of failures.
        int differing = 0;
        for (int y = 0; y < shadow.height(); ++y)
            for (int x = 0; x < shadow.width(); ++x)
                differing += shadow.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

namespace {
// The largest difference of any channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    // Runs over the first image's size, so the second must not be smaller; the callers make sure
    // of that beforehand.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}
} // namespace

TEST(SkinSurfaceShadow, NarrowedShadowsExpandToTheFullShadow)
{
    // Straight-sided shapes blur a shorter copy of themselves; the band repeated must give the
    // full blur exactly, whether or not there is room to narrow.
    enum Narrowing { none, across, down, both };
    struct Case
    {
        const char *what;
        SkinSurface::Shape shape;
        QRectF rect;
        QRectF area;
        qreal radius;
        qreal cut;
        qreal blur;
        QPointF offset;
        qreal ratio;
        // The directions in which the blurred copy is expected to be shorter than the full shadow.
        Narrowing narrowing;
    };
    // A direction can be narrowed only if straight side is left once corners and blur have taken
    // their share. A capsule 32 high is all curve at its ends and narrows across only, the tall
    // one down only, and an ellipse has no straight side at all. A blur of 40 uses up a card of 30
    // by 20 entirely, but leaves something of one 300 long.
    const Case cases[] = {
        {"card", SkinSurface::RoundedRect, {40, 40, 300, 120}, {0, 0, 380, 200}, 10, 0, 18, {0, 10}, 1, both},
        {"card, dense screen",
         SkinSurface::RoundedRect,
         {40, 40, 300, 120},
         {0, 0, 380, 200},
         10,
         0,
         18,
         {0, 10},
         2,
         both},
        {"fractional place and size",
         SkinSurface::RoundedRect,
         {20.3, 17.75, 241.6, 90.4},
         {0.5, 0.25, 282, 130.5},
         9.5,
         0,
         12,
         {1.5, 3.25},
         2,
         both},
        {"no blur", SkinSurface::Rectangle, {10.5, 10.25, 200, 80}, {0, 0, 220, 100}, 0, 0, 0, {2, 3}, 1, both},
        {"sub-pixel blur", SkinSurface::Rectangle, {10, 10, 200, 80}, {0, 0, 220, 100}, 0, 0, 0.4, {0, 0}, 2, both},
        {"rectangle offset sideways",
         SkinSurface::Rectangle,
         {30, 30, 240, 60},
         {0, 0, 300, 120},
         0,
         0,
         14,
         {-6, 0},
         1,
         both},
        {"chamfer", SkinSurface::Chamfer, {20, 20, 260, 110}, {0, 0, 300, 150}, 0, 12, 10, {3, 4}, 2, both},
        {"resonance cut", SkinSurface::ResonanceCut, {16, 16, 200, 90}, {0, 0, 232, 122}, 0, 9, 8, {0, 2}, 1, both},
        {"segment cut limited by the height",
         SkinSurface::SegmentCut,
         {20, 20, 260, 24},
         {0, 0, 300, 64},
         0,
         30,
         6,
         {0, 2},
         2,
         across},
        {"cyberpunk panel",
         SkinSurface::CyberpunkPanel,
         {18, 18, 300, 140},
         {0, 0, 336, 176},
         0,
         14,
         12,
         {4, 4},
         1,
         both},
        {"cyberpunk button",
         SkinSurface::CyberpunkButton,
         {12, 12, 140, 36},
         {0, 0, 164, 60},
         0,
         0,
         6,
         {0, 3},
         2,
         both},
        {"capsule", SkinSurface::Capsule, {14, 14, 180, 32}, {0, 0, 208, 60}, 0, 0, 8, {0, 2}, 1, across},
        {"tall capsule", SkinSurface::Capsule, {14, 14, 32, 180}, {0, 0, 60, 208}, 0, 0, 8, {2, 0}, 2, down},
        {"radius larger than the card",
         SkinSurface::RoundedRect,
         {20, 20, 200, 40},
         {0, 0, 240, 80},
         60,
         0,
         6,
         {0, 2},
         1,
         across},
        {"offset past the shape",
         SkinSurface::RoundedRect,
         {10, 10, 200, 30},
         {0, 0, 280, 120},
         4,
         0,
         6,
         {40, 50},
         1,
         across},
        {"shadow over the top edge",
         SkinSurface::RoundedRect,
         {10, 4, 200, 30},
         {0, 0, 220, 44},
         4,
         0,
         10,
         {0, 0},
         1,
         across},
        {"shape beyond the area",
         SkinSurface::Rectangle,
         {-30, 10, 400, 60},
         {0, 0, 300, 80},
         0,
         0,
         8,
         {0, 0},
         1,
         both},
        {"blur wider than the shape",
         SkinSurface::RoundedRect,
         {40, 40, 30, 20},
         {0, 0, 110, 100},
         4,
         0,
         40,
         {0, 0},
         1,
         none},
        {"blur wider than a long shape",
         SkinSurface::RoundedRect,
         {60, 60, 300, 20},
         {0, 0, 420, 140},
         4,
         0,
         40,
         {0, 6},
         2,
         across},
        {"thin sliver", SkinSurface::Rectangle, {10, 20.5, 100, 0.4}, {0, 0, 120, 40}, 0, 0, 6, {0, 0}, 1, across},
        {"fractional ratio", SkinSurface::RoundedRect, {12, 12, 200, 90}, {0, 0, 224, 114}, 8, 0, 7, {1, 2}, 1.5, both},
        {"ellipse", SkinSurface::Ellipse, {20, 20, 300, 100}, {0, 0, 340, 140}, 0, 0, 10, {0, 4}, 1, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QColor color(20, 40, 60, 150);
        const QImage full = SkinSurface::shadowImage(SkinSurface::outline(c.shape, c.rect, c.radius, c.cut), c.area,
                                                     color, c.blur, c.offset, c.ratio);
        const SkinSurface::Patches patches =
            SkinSurface::cachedShadow(c.shape, c.rect, c.radius, c.cut, c.area, color, c.blur, c.offset, c.ratio);
        // Checked in both senses: narrowing that fails to happen wastes work, and narrowing where
        // there is no room would spoil the shadow. The extra lengths say how much expanded has to
        // put back.
        EXPECT_EQ(patches.extraX > 0, c.narrowing == across || c.narrowing == both);
        EXPECT_EQ(patches.extraY > 0, c.narrowing == down || c.narrowing == both);
        const QImage expanded = patches.expanded(c.ratio);
        ASSERT_EQ(expanded.size(), full.size());
        EXPECT_EQ(expanded.devicePixelRatio(), c.ratio);
        // No tolerance, though the size of the difference is printed, which tells a rounding slip
        // from a misplaced band.
        EXPECT_EQ(largestDifference(expanded, full), 0);
    }
}

namespace {
// A surface with shadows only, painted as its item paints it: on an image of whole pixels, the
// painter scaled from item units to them.
QImage paintedShadows(SkinSurface &surface, const QSize &pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The surface's size is rounded to whole units first, so 300.6 wide on 301 pixels gives a
    // scale of exactly 1, while 340 on 680 gives 2.
    painter.scale(qreal(pixels.width()) / std::round(surface.width()),
                  qreal(pixels.height()) / std::round(surface.height()));
    surface.paint(&painter);
    return image;
}
} // namespace

TEST(SkinSurfaceShadow, PaintedShadowsMatchTheFullShadows)
{
    // Two stacked shadows, one falling clear of the shape so that the middle is not cut out.
    const QVariantList shadows{
        QVariantMap{{"color", QColor(0, 0, 0, 90)}, {"radius", 16}, {"x", 0}, {"y", 6}},
        QVariantMap{{"color", QColor(200, 30, 30, 160)}, {"radius", 4}, {"x", 0}, {"y", 70}},
    };
    struct Case
    {
        const char *what;
        SkinSurface::Shape shape;
        QSizeF size;
        QSize pixels;
    };
    const Case cases[] = {
        {"rounded card", SkinSurface::RoundedRect, {340, 150}, {340, 150}},
        {"chamfered card", SkinSurface::Chamfer, {300, 120}, {300, 120}},
        // Scaled painters draw the whole shadow.
        {"fractional size", SkinSurface::RoundedRect, {300.6, 120.4}, {301, 120}},
        {"dense screen", SkinSurface::RoundedRect, {340, 150}, {680, 300}},
        {"ellipse", SkinSurface::Ellipse, {200, 120}, {200, 120}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new surface for every case, so no shadow kept from the previous shape or size can hide
        // a mistake.
        SkinSurface surface;
        surface.setShape(c.shape);
        surface.setRadius(10);
        surface.setCut(10);
        surface.setInset(24);
        surface.setSize(c.size);
        surface.setShadows(shadows);
        const QImage painted = paintedShadows(surface, c.pixels);

        QImage expected(c.pixels, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(qreal(c.pixels.width()) / std::round(c.size.width()),
                      qreal(c.pixels.height()) / std::round(c.size.height()));
        const QRectF bounds(QPointF(0, 0), c.size);
        // The same 24 as the surface's inset: the shape is drawn inside its bounds, leaving room
        // for the shadows around it.
        const QRectF rect = bounds.adjusted(24, 24, -24, -24);
        // Drawn in list order, so the later shadow lies over the earlier one.
        for (const QVariant &entry : shadows) {
            const QVariantMap s = entry.toMap();
            // Ratio 1 even on the dense screen: the expected picture there is the plain shadow
            // enlarged by the painter, with its smoothing on.
            painter.drawImage(QPointF(0, 0),
                              SkinSurface::shadowImage(SkinSurface::outline(c.shape, rect, 10, 10), bounds,
                                                       s["color"].value<QColor>(), s["radius"].toReal(),
                                                       QPointF(s["x"].toReal(), s["y"].toReal()), 1));
        }
        painter.end();
        EXPECT_EQ(largestDifference(painted, expected), 0);
        // A repaint draws the kept shadows alike.
        EXPECT_EQ(paintedShadows(surface, c.pixels), painted);
    }
}

TEST(SkinGeometry, PopoverGoesBesideItsRowNeverOverIt)
{
    const QSizeF window(1000, 660);
    const QSizeF menu(280, 300);
    struct Case
    {
        const char *what;
        QRectF row;
        QPointF expected;
    };
    // The last two arguments are the gap to the row and the margin to the window, both 8. Beside
    // the first row x is 200 + 400 + 8 = 608, and y is the row's middle less half the menu, 320 −
    // 150 = 170. On the leading side x is 500 − 8 − 280 = 212. The bottom row would give 485,
    // which is held at 660 − 8 − 300 = 352.
    const Case cases[] = {
        // A list row with room on its trailing side: beside it, centred on it.
        {"trailing side", QRectF(200, 300, 400, 40), QPointF(608, 170)},
        // A row running to the window's trailing edge: on its leading side.
        {"leading side", QRectF(500, 300, 490, 40), QPointF(212, 170)},
        // Near the top and bottom: moved down or up into the window, still beside the row.
        {"top row", QRectF(200, 10, 400, 40), QPointF(608, 8)},
        {"bottom row", QRectF(200, 620, 400, 30), QPointF(608, 352)},
        // A row as wide as the window: over its trailing end.
        {"no room beside", QRectF(0, 300, 1000, 40), QPointF(712, 170)},
    };
    for (const Case &c : cases) {
        const QPointF at = SkinGeometry::popoverPosition(c.row, menu, window, 8, 8);
        EXPECT_EQ(at, c.expected) << c.what;
        const QRectF placed(at, menu);
        EXPECT_TRUE(QRectF(QPointF(0, 0), window).contains(placed)) << c.what;
        // A row that leaves less than the menu's width in the window has to be overlapped, so only
        // narrower rows are checked for staying uncovered.
        if (c.row.width() < window.width() - menu.width()) {
            EXPECT_FALSE(placed.intersects(c.row)) << c.what;
        }
    }
    // Taller than the window: pinned at the top margin.
    EXPECT_EQ(SkinGeometry::popoverPosition(QRectF(100, 100, 100, 20), QSizeF(280, 900), window, 8, 8).y(), 8);
}

// A menu opened at a point (a right click, the menu key on a row) has its corner there, turns
// back from the trailing edge and opens upwards near the bottom, and always covers the point.
TEST(SkinGeometry, MenuOpensAtItsPointInsideTheWindow)
{
    const QSizeF window(1000, 660);
    struct Case
    {
        const char *what;
        QPointF point;
        QSizeF menu;
        QPointF expected;
    };
    // With a margin of 8 the menu may reach from 8 to 992 and from 8 to 652. At x = 900 it would
    // end at 1180, so it moves back to 992 − 280 = 712. At y = 500 it would end at 800, so it
    // opens upwards from 500 − 300 = 200. The exact fit, 712 + 280 and 352 + 300, must not trigger
    // either.
    const Case cases[] = {
        {"room after and below", QPointF(300, 200), QSizeF(280, 300), QPointF(300, 200)},
        {"near the trailing edge", QPointF(900, 200), QSizeF(280, 300), QPointF(712, 200)},
        {"exactly fits", QPointF(712, 352), QSizeF(280, 300), QPointF(712, 352)},
        {"near the bottom: upwards", QPointF(300, 500), QSizeF(280, 300), QPointF(300, 200)},
        {"bottom trailing corner", QPointF(990, 650), QSizeF(280, 300), QPointF(712, 350)},
        {"inside the leading margin", QPointF(2, 3), QSizeF(280, 300), QPointF(8, 8)},
        // No room above either: pinned at the top, still over the point.
        {"too tall for either side", QPointF(300, 300), QSizeF(280, 500), QPointF(300, 8)},
    };
    for (const Case &c : cases) {
        const QPointF at = SkinGeometry::menuPositionAt(c.point, c.menu, window, 8);
        // Compared as pairs of numbers, which makes the match exact.
        EXPECT_EQ(std::pair(at.x(), at.y()), std::pair(c.expected.x(), c.expected.y())) << c.what;
        const QRectF placed(at, c.menu);
        EXPECT_TRUE(QRectF(QPointF(8, 8), window - QSizeF(16, 16)).contains(placed)) << c.what;
        // A point in the margin cannot be covered by a menu that keeps out of it, so the nearest
        // point inside stands in: (2, 3) becomes (8, 8).
        const QPointF inside(std::clamp(c.point.x(), 8.0, 992.0), std::clamp(c.point.y(), 8.0, 652.0));
        // Grown by one, so that a point right on the edge counts as covered; a menu opening
        // upwards ends exactly there, as in 200 + 300 = 500.
        EXPECT_TRUE(placed.adjusted(0, 0, 1, 1).contains(inside)) << c.what;
    }
    // Taller than the window: pinned at the top margin.
    EXPECT_EQ(SkinGeometry::menuPositionAt(QPointF(100, 100), QSizeF(280, 900), window, 8).y(), 8);
}

// A path shortened to two lines keeps its start and its name around one ellipsis, and fits.
TEST(SkinKitText, MiddleElidedPathsFitTheirLines)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    // The width comes from the font's own measure of 30 characters, so the test does not depend on
    // pixel sizes; with a fixed-width font two lines hold about 60.
    const qreal width = metrics.horizontalAdvance(QString(30, QLatin1Char('x')));
    // Counts lines by a layout of its own, so the result is not judged by the code under test.
    // Paths have no spaces, hence the wrapping at any character.
    const auto lines = [&](const QString &text) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        // The width must be set before the next line is created, because it decides where that
        // line begins. An invalid line marks the end of the text.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        return count;
    };

    const QString shortPath = QStringLiteral("/Applications/Tool.app");
    EXPECT_EQ(SkinKit::middleElided(shortPath, font, width, 2), shortPath);
    const QString twoLines = QStringLiteral("/home/someone/Applications/Tool-x86_64.AppImage");
    // Makes sure the sample really needs two lines with the font in use; on one line, the check
    // after it would not reach the limit.
    ASSERT_EQ(lines(twoLines), 2);
    EXPECT_EQ(SkinKit::middleElided(twoLines, font, width, 2), twoLines) << "fits as it is";

    const QString longPath =
        QStringLiteral("/home/someone/.local/share/flatpak/app/org.example.SomeLongApplicationName/current/active");
    const QString shown = SkinKit::middleElided(longPath, font, width, 2);
    EXPECT_LE(lines(shown), 2);
    EXPECT_EQ(shown.count(QChar(0x2026)), 1);
    // The text before the ellipsis has to be an untouched start of the path and the text after it
    // an untouched end, which rules out dropped or repeated characters elsewhere.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    EXPECT_TRUE(longPath.startsWith(shown.left(cut)));
    EXPECT_TRUE(longPath.endsWith(shown.mid(cut + 1)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("active")));
    // Guards against shortening too much: a bare start and name would fit as well, but would waste
    // most of the room.
    EXPECT_GT(shown.size(), 40) << "as much as two lines hold";

    // With no width or no lines there is room for nothing, so the result is empty and not a lone
    // ellipsis.
    EXPECT_TRUE(SkinKit::middleElided(longPath, font, 0, 2).isEmpty());
    EXPECT_TRUE(SkinKit::middleElided(longPath, font, width, 0).isEmpty());
}
