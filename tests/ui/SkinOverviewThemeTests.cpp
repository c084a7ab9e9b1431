/*
 * Checks how a skin turns into colours, control shapes and, for the gauge, painted pixels. The
 * colour tests resolve palette members against a fixed light or dark set of system colours, or ask
 * a theme object, and compare the result with literals or with related colours. The style tests
 * read the per-skin tables directly. The gauge tests first convert page data, then paint the item
 * into an image through one helper and sample its ring through another, so conversion, geometry
 * and colours are checked together.
 */
#include "Skin/OverviewItems.h"
#include "Skin/OverviewTheme.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"
#include "Skin/SkinSurface.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The two sets share an accent and differ in scheme and backgrounds, so a test can tell a colour
// that follows the scheme from one that follows the accent. The control colours, 255 against 30,
// keep the classic panel checks distinct.
const SystemColors lightSystem{QColor(10, 100, 200), QColor(236, 236, 236), false, QColor(255, 255, 255)};
const SystemColors darkSystem{QColor(10, 100, 200), QColor(50, 50, 50), true, QColor(30, 30, 30)};

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

::testing::AssertionResult sameColor(const QColor &actual, const QColor &expected, float tolerance = 0.002f)
{
    // The default tolerance of 0.002 is just over half an 8-bit step (1 / 255 / 2 ≈ 0.00196), so
    // rounding to 8 bits passes and a difference of one whole step does not. Alpha is compared
    // like the other channels.
    const auto close = [tolerance](float a, float b) { return std::abs(a - b) < tolerance; };
    if (close(actual.redF(), expected.redF()) && close(actual.greenF(), expected.greenF())
        && close(actual.blueF(), expected.blueF()) && close(actual.alphaF(), expected.alphaF()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " instead of "
                                         << expected.name(QColor::HexArgb).toStdString();
}

QColor token(AppSkin skin, SkinColor SkinPaletteRecord::*member, const SystemColors &system = darkSystem)
{
    // The member pointer picks one colour of the skin's record, and resolving it turns
    // system-dependent entries into a concrete QColor. Callers that leave out the system get the
    // dark set.
    return resolve(paletteRecord(skin).*member, system);
}

QColor faded(QColor c, double opacity)
{
    // Multiplies the existing alpha instead of replacing it: an alpha of 0.5 faded by 0.8 becomes
    // 0.4. The argument is a copy, so the caller's colour stays as it was.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
} // namespace

TEST(OverviewTheme, FixedColoursPerSkin)
{
    const struct
    {
        AppSkin skin;
        QColor accent;
        QColor primary;
        QColor secondary;
        QColor panel;
        // In these rows the line is the accent at 0.32, except for cyberpunk, which has a pink at
        // 0.4.
        QColor line;
        QColor signal;
    } cases[] = {
        {AppSkin::cyberpunk, rgb(0.96, 0.93, 0.21), rgb(0.96, 0.94, 0.88), rgb(0.77, 0.7, 0.7),
         rgb(0.094, 0.059, 0.075), rgb(1.0, 0.32, 0.41, 0.4), rgb(0.39, 0.89, 0.93)},
        {AppSkin::eva, rgb(1.0, 0.49, 0.09), rgb(0.96, 0.94, 0.88), rgb(0.78, 0.73, 0.62), rgb(0.078, 0.071, 0.051),
         rgb(1.0, 0.49, 0.09, 0.32), rgb(0.66, 0.79, 0.29)},
        {AppSkin::industrial, rgb(1.0, 0.478, 0.0), rgb(0.96, 0.94, 0.88), rgb(0.73, 0.74, 0.71),
         rgb(0.137, 0.153, 0.165), rgb(1.0, 0.478, 0.0, 0.32), rgb(1.0, 0.478, 0.0)},
        {AppSkin::steam, rgb(0.91, 0.78, 0.5), rgb(0.96, 0.94, 0.88), rgb(0.73, 0.74, 0.71), rgb(0.23, 0.19, 0.15),
         rgb(0.91, 0.78, 0.5, 0.32), rgb(0.91, 0.78, 0.5)},
        {AppSkin::resonance, rgb(0.84, 0.76, 0.54), rgb(0.96, 0.94, 0.88), rgb(0.73, 0.74, 0.71), rgb(0.1, 0.12, 0.14),
         rgb(0.84, 0.76, 0.54, 0.32), rgb(0.84, 0.76, 0.54)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        const OverviewTheme theme(c.skin, true);
        EXPECT_TRUE(sameColor(theme.accent(), c.accent));
        EXPECT_TRUE(sameColor(theme.primaryText(), c.primary));
        EXPECT_TRUE(sameColor(theme.secondaryText(), c.secondary));
        EXPECT_TRUE(sameColor(theme.panelBackground(), c.panel));
        EXPECT_TRUE(sameColor(theme.line(), c.line));
        EXPECT_TRUE(sameColor(theme.signal(), c.signal));
        // The scheme changes nothing for the fixed skins.
        EXPECT_EQ(OverviewTheme(c.skin, false).accent(), theme.accent());
    }
    // Distinct oranges, and the overview accent differs from the skin accent for cyberpunk.
    EXPECT_NE(OverviewTheme(AppSkin::eva, true).accent(), OverviewTheme(AppSkin::industrial, true).accent());
    EXPECT_NE(OverviewTheme(AppSkin::cyberpunk, true).accent(), token(AppSkin::cyberpunk, &SkinPaletteRecord::accent));
    EXPECT_EQ(OverviewTheme(AppSkin::industrial, true).accent(),
              token(AppSkin::industrial, &SkinPaletteRecord::accent));
}

TEST(OverviewTheme, RelationsHoldInEverySkin)
{
    for (AppSkin skin : allCases<AppSkin>()) {
        SCOPED_TRACE(rawValue(skin).toStdString());
        for (const SystemColors &system : {lightSystem, darkSystem}) {
            const QColor accent = token(skin, &SkinPaletteRecord::overviewAccent, system);
            const QColor line = token(skin, &SkinPaletteRecord::overviewLine, system);
            const QColor signal = token(skin, &SkinPaletteRecord::overviewSignal, system);
            // Skins with a rule of their own have a case. The default demands a line of the accent
            // at 0.32 and a signal equal to the accent, so a newly added skin is held to that rule
            // until it gets a case.
            switch (skin) {
            case AppSkin::classic:
                // Classic fades the desktop's secondary label colour, so its line follows the
                // scheme instead of the accent.
                EXPECT_TRUE(sameColor(line, faded(systemSecondaryLabelColor(system.dark), 0.15)));
                EXPECT_EQ(signal, accent);
                break;
            case AppSkin::cyberpunk:
                EXPECT_TRUE(sameColor(line, faded(resolve(OverviewPalette::cyberpunkPink(), system), 0.4)));
                break;
            case AppSkin::eva:
                // Eva shares the line rule but not the signal rule: its signal is a green, not the
                // orange accent.
                EXPECT_TRUE(sameColor(line, faded(accent, 0.32)));
                EXPECT_EQ(accent, resolve(OverviewPalette::evaOrange(), system));
                break;
            default:
                EXPECT_TRUE(sameColor(line, faded(accent, 0.32)));
                EXPECT_EQ(signal, accent);
            }
        }
    }
}

TEST(OverviewTheme, ClassicAndPrecisionAnswerTheDesktop)
{
    // Classic: the system accent, the adaptive texts and the control background, per scheme.
    EXPECT_EQ(token(AppSkin::classic, &SkinPaletteRecord::overviewAccent, lightSystem), lightSystem.accent);
    EXPECT_EQ(token(AppSkin::classic, &SkinPaletteRecord::overviewPanel, darkSystem), darkSystem.control);
    EXPECT_EQ(token(AppSkin::classic, &SkinPaletteRecord::overviewPanel, lightSystem), lightSystem.control);
    EXPECT_NE(token(AppSkin::classic, &SkinPaletteRecord::overviewPrimaryText, lightSystem),
              token(AppSkin::classic, &SkinPaletteRecord::overviewPrimaryText, darkSystem));
    // Without a control colour a neutral one stands in.
    EXPECT_TRUE(resolve(SkinColor::control(), SystemColors{QColor(), QColor(), true}).isValid());

    // Precision: the only light fixed panel; its texts are the desktop's.
    EXPECT_TRUE(sameColor(token(AppSkin::precision, &SkinPaletteRecord::overviewPanel), rgb(0.949, 0.957, 0.961)));
    EXPECT_EQ(token(AppSkin::precision, &SkinPaletteRecord::overviewPrimaryText, lightSystem), systemLabelColor(false));

    // A theme object follows its scheme without being rebuilt.
    OverviewTheme theme(AppSkin::classic, false);
    const QColor light = theme.primaryText();
    int changes = 0;
    QObject::connect(&theme, &OverviewTheme::changed, [&changes] { ++changes; });
    theme.setColorScheme(QStringLiteral("dark"));
    EXPECT_EQ(changes, 1);
    EXPECT_NE(theme.primaryText(), light);
    theme.setColorScheme(QStringLiteral("dark"));
    theme.setSkin(QStringLiteral("classic"));
    EXPECT_EQ(changes, 1); // no change, no signal
    theme.setSkin(QStringLiteral("no such skin"));
    EXPECT_EQ(theme.appSkin(), AppSkin::classic);
}

TEST(SegmentedControlStyle, PerSkinTable)
{
    const struct
    {
        AppSkin skin;
        qreal radius;
        // No row sets both a radius and a cut: a segment is rounded, cut or, as for eva with 0 and
        // 0, plain.
        qreal cut;
        qreal spacing;
        bool monospaced;
        bool ruler;
    } cases[] = {
        {AppSkin::cyberpunk, 0, 5, 3, true, false},  {AppSkin::eva, 0, 0, 3, true, false},
        {AppSkin::industrial, 2, 0, 3, true, false}, {AppSkin::precision, 4, 0, 3, false, true},
        {AppSkin::steam, 7, 0, 3, true, false},      {AppSkin::resonance, 0, 7, 4, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        const SegmentedStyle &s = segmentedStyle(c.skin);
        EXPECT_EQ(s.radius, c.radius);
        EXPECT_EQ(s.cut, c.cut);
        EXPECT_EQ(s.spacing, c.spacing);
        EXPECT_EQ(s.monospaced, c.monospaced);
        EXPECT_EQ(s.ruler, c.ruler);
        EXPECT_NE(s.marker, SegmentedStyle::Marker::none);
    }

    // Colours that the table defines in terms of the skin palette.
    const auto accentAt = [](AppSkin skin, double p) { return faded(token(skin, &SkinPaletteRecord::accent), p); };
    // Expected values are derived from the skin's own accent, not written as literals, so an
    // accent can change without touching these checks as long as the segment colours change with
    // it.
    for (AppSkin skin : {AppSkin::cyberpunk, AppSkin::eva, AppSkin::industrial, AppSkin::resonance})
        EXPECT_TRUE(sameColor(token(skin, &SkinPaletteRecord::segmentSelectedStroke), accentAt(skin, 0.85)))
            << rawValue(skin).toStdString();
    EXPECT_TRUE(
        sameColor(token(AppSkin::steam, &SkinPaletteRecord::segmentSelectedStroke), accentAt(AppSkin::steam, 0.8)));
    EXPECT_TRUE(sameColor(token(AppSkin::precision, &SkinPaletteRecord::segmentSelectedStroke),
                          faded(token(AppSkin::precision, &SkinPaletteRecord::secondaryAccent), 0.25)));
    for (AppSkin skin : {AppSkin::cyberpunk, AppSkin::eva, AppSkin::resonance}) {
        const QColor track = faded(token(skin, &SkinPaletteRecord::windowBackground), 0.8);
        EXPECT_TRUE(sameColor(token(skin, &SkinPaletteRecord::segmentTrackTop), track));
        EXPECT_TRUE(sameColor(token(skin, &SkinPaletteRecord::segmentTrackBottom), track));
    }
    EXPECT_TRUE(sameColor(token(AppSkin::industrial, &SkinPaletteRecord::segmentTrackTop),
                          faded(token(AppSkin::industrial, &SkinPaletteRecord::panelBackground), 0.9)));
    EXPECT_TRUE(
        sameColor(token(AppSkin::steam, &SkinPaletteRecord::segmentTrackBottom), accentAt(AppSkin::steam, 0.09)));
    EXPECT_TRUE(sameColor(token(AppSkin::industrial, &SkinPaletteRecord::segmentSelectedBottom),
                          accentAt(AppSkin::industrial, 0.72)));
    EXPECT_TRUE(sameColor(token(AppSkin::cyberpunk, &SkinPaletteRecord::segmentMarker),
                          token(AppSkin::cyberpunk, &SkinPaletteRecord::secondaryAccent)));
    EXPECT_EQ(token(AppSkin::resonance, &SkinPaletteRecord::segmentSelectedText),
              token(AppSkin::resonance, &SkinPaletteRecord::accent));
    // Precision takes the desktop's label colour, so the light set must be passed; the default
    // would resolve for the dark scheme.
    EXPECT_EQ(token(AppSkin::precision, &SkinPaletteRecord::segmentSelectedText, lightSystem), systemLabelColor(false));
}

TEST(OverviewStyles, ShapesPerSkin)
{
    const struct
    {
        AppSkin skin;
        int panel;
        qreal panelCut;
        // Separate from the panel's cut: 18 against 6 for cyberpunk and 18 against 8 for
        // resonance, and 0 in the rows whose panels have no cut.
        qreal heroCut;
        int primary;
        int history;
        qreal secondaryRadius;
    } cases[] = {
        {AppSkin::classic, SkinSurface::RoundedRect, 0, 0, SkinSurface::RoundedRect, SkinSurface::RoundedRect, 7},
        {AppSkin::cyberpunk, SkinSurface::CyberpunkPanel, 6, 18, SkinSurface::CyberpunkButton,
         SkinSurface::CyberpunkButton, 0},
        {AppSkin::eva, SkinSurface::Rectangle, 0, 0, SkinSurface::Rectangle, SkinSurface::Rectangle, 0},
        {AppSkin::resonance, SkinSurface::ResonanceCut, 8, 18, SkinSurface::Chamfer, SkinSurface::Chamfer, 3},
        {AppSkin::steam, SkinSurface::RoundedRect, 0, 0, SkinSurface::RoundedRect, SkinSurface::RoundedRect, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.skin).toStdString());
        const OverviewStyle &s = overviewStyle(c.skin);
        EXPECT_EQ(s.panel.shape, c.panel);
        EXPECT_EQ(s.panel.cut, c.panelCut);
        EXPECT_EQ(s.heroCut, c.heroCut);
        EXPECT_EQ(s.primary.shape, c.primary);
        EXPECT_EQ(s.history.shape, c.history);
        EXPECT_EQ(s.secondaryRadius, c.secondaryRadius);
    }
    EXPECT_EQ(overviewStyle(AppSkin::resonance).primary.cut, 7);
    EXPECT_EQ(overviewStyle(AppSkin::resonance).history.cut, 6);
    EXPECT_EQ(overviewStyle(AppSkin::steam).panelStrokeWidth, 1.5);
    EXPECT_TRUE(overviewStyle(AppSkin::steam).primaryShadow);
    for (AppSkin skin : {AppSkin::classic, AppSkin::industrial, AppSkin::precision, AppSkin::steam})
        EXPECT_EQ(overviewStyle(skin).history.radius, skin == AppSkin::classic ? 9 : 4);
}

// --- The gauge item: what the page hands it, and what it paints.

TEST(OverviewGaugeDial, ReadsTotalsAndProgressFromQml)
{
    // Byte counts arrive as loosely typed values: a double, a 64-bit integer, text and a number
    // far beyond qint64. An entry that cannot be read counts as 0 but keeps its place, so
    // positions still match the input list.
    const QVariantList totals{
        QVariantMap{{"category", "cache"}, {"bytes", 1200.0}},
        QVariantMap{{"category", "log"}, {"bytes", qint64(300)}},
        QVariantMap{{"category", "nonsense"}, {"bytes", "oops"}},
        QVariantMap{{"category", "bigFile"}, {"bytes", 1e30}},
    };
    const auto shares = OverviewGaugeDial::shares(totals);
    ASSERT_EQ(shares.size(), 4);
    EXPECT_EQ(shares[0].category, "cache");
    EXPECT_EQ(shares[0].bytes, 1200);
    EXPECT_EQ(shares[1].bytes, 300);
    EXPECT_EQ(shares[2].bytes, 0);
    // 1e30 exceeds the qint64 limit of about 9.22e18, and converting such a double directly is
    // undefined in C++, so it has to be limited before the conversion.
    EXPECT_EQ(shares[3].bytes, std::numeric_limits<qint64>::max()); // saturated, not wrapped

    // An invalid variant and a null pointer both mean that there is no progress. The number 0 is
    // different: it is a progress of 0.0, which makes the gauge ignore the totals.
    EXPECT_FALSE(OverviewGaugeDial::progressValue(QVariant()).has_value());
    EXPECT_FALSE(OverviewGaugeDial::progressValue(QVariant::fromValue(nullptr)).has_value());
    EXPECT_EQ(OverviewGaugeDial::progressValue(0.5), 0.5);
    EXPECT_EQ(OverviewGaugeDial::progressValue(0), 0.0);
}

namespace {
// The dial painted for a 200 × 200 gauge, as the item draws it.
QImage paintDial(AppSkin skin, const QVariantList &totals, qint64 totalBytes, const QVariant &progress)
{
    // The theme is declared before the dial, so it is destroyed after it and the pointer handed to
    // setTheme stays valid for the dial's whole life.
    OverviewTheme theme(skin, true);
    OverviewGaugeDial dial;
    dial.setTheme(&theme);
    // The overhang adds 8 on each side: 200 + 2 × 8 = 216, which puts the centre at 108.
    dial.setOverhang(8);
    dial.setSize({216, 216});
    dial.setTotals(totals);
    dial.setTotalBytes(totalBytes);
    dial.setProgress(progress);
    QImage image(216, 216, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before painting; otherwise
    // the alpha checks would read leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    dial.paint(&painter);
    painter.end();
    return image;
}

// The most opaque pixel next to the dial's radius at a fraction of the turn from twelve
// o'clock (thin ticks need not cover the nearest pixel fully).
QColor onRing(const QImage &image, double fraction, double radiusOffset = 0)
{
    // Subtracting 90° moves the start from three to twelve o'clock, and y growing downwards makes
    // larger fractions run clockwise. Fraction 0.125 gives −45°: x = 108 + 91 × 0.707 ≈ 172 and y
    // ≈ 44, top right.
    const double a = (fraction * 360.0 - 90.0) * M_PI / 180.0;
    const double r = 100 - 9 + radiusOffset;
    const int x = int(std::lround(108 + r * std::cos(a)));
    const int y = int(std::lround(108 + r * std::sin(a)));
    QColor best = image.pixelColor(x, y);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x + dx, y + dy).alphaF() > best.alphaF())
                best = image.pixelColor(x + dx, y + dy);
    return best;
}
} // namespace

TEST(OverviewGaugeDial, RingSegmentsRunClockwiseFromTwelve)
{
    // Cache covers 0 … 0.25 and log 0.25 … 0.75 of the turn. The samples at 0.125, 0.5 and 0.875
    // lie in the middle of each stretch, far from the gaps at its ends.
    const QVariantList totals{QVariantMap{{"category", "cache"}, {"bytes", 25}},
                              QVariantMap{{"category", "log"}, {"bytes", 50}}};
    const QImage image = paintDial(AppSkin::cyberpunk, totals, 100, QVariant());
    const OverviewTheme theme(AppSkin::cyberpunk, true);
    // The wider tolerance of 0.02, about five 8-bit steps, leaves room for rounding and edge
    // smoothing in painted pixels.
    EXPECT_TRUE(sameColor(onRing(image, 0.125), theme.categoryTint("cache"), 0.02)); // top right
    EXPECT_TRUE(sameColor(onRing(image, 0.5), theme.categoryTint("log"), 0.02));     // six o'clock
    // The last quarter is bare track: secondary text at 0.12, not a category colour.
    const QColor track = onRing(image, 0.875);
    EXPECT_LT(track.alphaF(), 0.2f);
    EXPECT_GT(track.alphaF(), 0.05f);
}

TEST(OverviewGaugeDial, ProgressOneLeavesABreakAtTwelve)
{
    // Full progress is drawn from 0.005 to 0.995, so 0.02 is on the segment and 0 is in the gap.
    // That gap is 0.01 × 2π × 91 ≈ 5.7 pixels long, enough for the 3 × 3 search to stay within it.
    const QImage image = paintDial(AppSkin::resonance, {}, 0, 1.0);
    const OverviewTheme theme(AppSkin::resonance, true);
    EXPECT_TRUE(sameColor(onRing(image, 0.5), theme.accent(), 0.02));
    EXPECT_TRUE(sameColor(onRing(image, 0.02), theme.accent(), 0.02));
    EXPECT_LT(onRing(image, 0.0).alphaF(), 0.2f); // only the track shows at twelve o'clock

    const QImage none = paintDial(AppSkin::resonance, {}, 0, 0.0);
    EXPECT_LT(onRing(none, 0.5).alphaF(), 0.2f);
}

TEST(OverviewGaugeDial, MechanicalTicksTakeCategoryColours)
{
    const QVariantList totals{QVariantMap{{"category", "cache"}, {"bytes", 50}}};
    // This skin draws ticks, not ring segments. They run inwards from radius 91 by 10 or 15, so an
    // offset of −3 samples the body of a tick, not its outer end, and the half in 10.5 aims at the
    // middle of its slot.
    const QImage image = paintDial(AppSkin::industrial, totals, 100, QVariant());
    const OverviewTheme theme(AppSkin::industrial, true);
    // Tick 10 (f ≈ 0.0875) is lit in the cache tint; tick 70 (f ≈ 0.5875) rests at 0.15.
    EXPECT_TRUE(sameColor(onRing(image, 10.5 / 120, -3), theme.categoryTint("cache"), 0.02));
    const QColor rest = onRing(image, 70.5 / 120, -3);
    EXPECT_NEAR(rest.alphaF(), 0.15, 0.03);
}
