/*
 * Checks the short texts and the trimmed image of the panel and menu bar. The first tests run
 * tables of numbers through the formatting functions, with attention to rounding, limits and
 * values that are absent or not finite. PanelTexts is then called with QVariants, the way QML
 * does. The rest builds small images with known visible pixels and compares what
 * trimMenuBarImage() returns with the crop expected.
 */
#include "ViewModels/PanelText.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using PanelText::compactRateString;
using PanelText::cpuPercentString;
using PanelText::panelTemperatureString;
using PanelText::trimMenuBarImage;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Rates are cut, not rounded: 1999 gives "1K" and 999999 stays "999K". From a million on there is
// one decimal and no larger unit, so 1.5e9 reads "1500.0M". Anything below 1000, negative or NaN
// gives "0".
TEST(PanelText, CompactRate)
{
    const struct
    {
        double rate;
        const char *text;
    } cases[] = {
        {999.9, "0"},        {1000, "1K"},       {1999, "1K"}, {999999, "999K"}, {1000000, "1.0M"}, {2500000, "2.5M"},
        {12345678, "12.3M"}, {1.5e9, "1500.0M"}, {-5, "0"},    {nan, "0"},       {0, "0"},          {-inf, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compactRateString(c.rate), QString::fromUtf8(c.text)) << c.rate;
}

// The input is the idle share and the text shows the busy one: 0.634 idle is 36.6 % busy, shown as
// 37%. The pair 0.625 and 0.6251 sits on either side of the rounding step, 37.5 and 37.49. Finite
// values outside 0 to 1 are clamped, while NaN and infinity give the dash.
TEST(PanelText, CpuPercent)
{
    const struct
    {
        std::optional<double> idle;
        const char *text;
    } cases[] = {
        {std::nullopt, "—"}, {1.0, "0%"}, {0.0, "100%"},  {0.25, "75%"}, {0.634, "37%"}, {0.625, "38%"},
        {0.6251, "37%"},     {1.2, "0%"}, {-0.5, "100%"}, {nan, "—"},    {inf, "—"},
    };
    // The -99 only labels an absent value in a failure message; it is not passed to the function.
    for (const auto &c : cases)
        EXPECT_EQ(cpuPercentString(c.idle), QString::fromUtf8(c.text)) << c.idle.value_or(-99);
}

// Halves round away from zero: 64.5 gives 65, where rounding to even would give 64, and -0.5 gives
// -1. A value that rounds to zero from below shows no minus sign, and one far out of range gives
// the dash.
TEST(PanelText, Temperature)
{
    const struct
    {
        std::optional<double> celsius;
        const char *text;
    } cases[] = {
        {std::nullopt, "—"}, {45.49, "45°C"}, {45.5, "46°C"}, {64.5, "65°C"}, {0, "0°C"},
        {-0.5, "-1°C"},      {-0.4, "0°C"},   {nan, "—"},     {1e300, "—"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(panelTemperatureString(c.celsius), QString::fromUtf8(c.text)) << c.celsius.value_or(-99);
}

TEST(PanelText, QmlAccessTreatsUndefinedAsAbsent)
{
    PanelTexts texts;
    // An invalid QVariant is what undefined in QML arrives as; the nullptr variant below stands
    // for null.
    EXPECT_EQ(texts.cpuPercent(QVariant()), QStringLiteral("—"));
    EXPECT_EQ(texts.cpuPercent(QVariant(0.25)), QStringLiteral("75%"));
    EXPECT_EQ(texts.temperature(QVariant::fromValue(nullptr)), QStringLiteral("—"));
    EXPECT_EQ(texts.temperature(QVariant(41.6)), QStringLiteral("42°C"));
    EXPECT_EQ(texts.compactBytes(-5), texts.compactBytes(0));
}

// A transparent image of `width` × `height` pixels at `ratio`, with the given pixels set to
// white at their alpha.
struct Dot
{
    int x, y, alpha;
};
QImage render(int width, int height, qreal ratio, std::initializer_list<Dot> dots,
              QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage image(width, height, format);
    // A new QImage has undefined contents, so it is cleared before the dots are set.
    image.fill(Qt::transparent);
    for (const Dot &dot : dots)
        image.setPixelColor(dot.x, dot.y, QColor(255, 255, 255, dot.alpha));
    // The ratio changes only the size in points; the dots stay in device pixels.
    image.setDevicePixelRatio(ratio);
    return image;
}

// A pixel counts as visible from alpha 25 on, and the crop is the smallest rectangle around the
// visible ones. Dots at (5, 3) and (30, 15) give 30 - 5 + 1 = 26 by 15 - 3 + 1 = 13 pixels, which
// is 13 × 6.5 points at ratio 2.
TEST(PanelText, TrimCrops)
{
    const struct
    {
        const char *name;
        QImage image;
        QRect crop;    // in pixels of the input; empty: unchanged
        QSizeF points; // of the result
    } cases[] = {
        {"transparent", render(40, 20, 2, {}), {}, {20, 10}},
        {"one pixel", render(40, 20, 2, {{5, 3, 255}}), {5, 3, 1, 1}, {0.5, 0.5}},
        {"alpha 24 is empty", render(40, 20, 2, {{5, 3, 24}}), {}, {20, 10}},
        {"alpha 25 is visible", render(40, 20, 2, {{5, 3, 25}}), {5, 3, 1, 1}, {0.5, 0.5}},
        {"alpha 24 does not widen", render(40, 20, 2, {{5, 3, 255}, {30, 15, 24}}), {5, 3, 1, 1}, {0.5, 0.5}},
        {"alpha 25 widens", render(40, 20, 2, {{5, 3, 255}, {30, 15, 25}}), {5, 3, 26, 13}, {13, 6.5}},
        {"corners", render(40, 20, 2, {{0, 0, 255}, {39, 19, 255}}), {0, 0, 40, 20}, {20, 10}},
        {"odd scale 3", render(30, 30, 3, {{3, 3, 200}, {5, 8, 200}}), {3, 3, 3, 6}, {1, 2}},
        {"scale 1.5", render(30, 30, 1.5, {{1, 1, 200}, {20, 0, 0}}), {1, 1, 1, 1}, {1 / 1.5, 1 / 1.5}},
        {"57 by 30 at scale 2", render(80, 40, 2, {{10, 5, 255}, {66, 34, 255}}), {10, 5, 57, 30}, {28.5, 15}},
        {"RGBA byte order", render(10, 10, 2, {{2, 4, 255}}, QImage::Format_RGBA8888), {2, 4, 1, 1}, {0.5, 0.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = trimMenuBarImage(c.image);
        const QImage expected = c.crop.isEmpty() ? c.image : c.image.copy(c.crop);
        EXPECT_EQ(out.size(), expected.size());
        EXPECT_EQ(out.deviceIndependentSize(), c.points);
        EXPECT_EQ(out.devicePixelRatio(), c.image.devicePixelRatio());
        // Both sides are converted to one format, so this compares pixels and not the format of
        // the result.
        EXPECT_TRUE(out.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PanelText, TrimLeavesOtherImagesAlone)
{
    EXPECT_TRUE(trimMenuBarImage(QImage()).isNull());

    // Not 32 bits per pixel: returned as given, even with visible pixels.
    QImage wide(20, 10, QImage::Format_RGBA64);
    // With a single visible pixel, a trim would return 1 × 1, so an unchanged size shows that the
    // image was passed over.
    wide.fill(Qt::transparent);
    wide.setPixelColor(3, 3, Qt::white);
    EXPECT_EQ(trimMenuBarImage(wide).size(), wide.size());

    QImage grey(20, 10, QImage::Format_Grayscale8);
    grey.fill(0);
    EXPECT_EQ(trimMenuBarImage(grey).size(), grey.size());

    // Empty bitmap.
    const QImage empty(0, 0, QImage::Format_ARGB32);
    EXPECT_TRUE(trimMenuBarImage(empty).isNull());
}

TEST(PanelText, TrimOfDrawnTextKeepsAntialiasedEdgesAboveThreshold)
{
    QImage image(200, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter works in points, so at ratio 2 the ellipse runs from pixel 40.5 to 100.5 across
    // and from 8.5 to 32.5 down. The half pixels give its edges partial alpha.
    painter.drawEllipse(QRectF(20.25, 4.25, 30, 12));
    painter.end();

    const QImage out = trimMenuBarImage(image);
    ASSERT_LT(out.width(), image.width());
    // Every border row and column holds a pixel above the threshold.
    const auto visible = [&](int x, int y) { return qAlpha(out.pixel(x, y)) > 24; };
    // One visible pixel is enough for each side, as the corners around an ellipse are empty. A
    // side cropped too loosely would leave its flag false.
    bool top = false, bottom = false, left = false, right = false;
    for (int x = 0; x < out.width(); ++x) {
        top |= visible(x, 0);
        bottom |= visible(x, out.height() - 1);
    }
    for (int y = 0; y < out.height(); ++y) {
        left |= visible(0, y);
        right |= visible(out.width() - 1, y);
    }
    EXPECT_TRUE(top && bottom && left && right);
}

} // namespace
