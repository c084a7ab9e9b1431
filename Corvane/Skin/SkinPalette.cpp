/*
 * Holds the colour tables of the seven skins and turns their entries into concrete QColors. An
 * entry is a SkinColor that names a source, such as a fixed colour or the platform accent, plus an
 * opacity, and nothing is looked up until resolve() combines it with a SystemColors snapshot. A
 * SkinPalette pairs one skin with one light or dark flag, takes a fresh snapshot on each token
 * read and hands it to resolve() with the record's field. The shared objects are created on first
 * use and parented to the application object, so QCoreApplication should exist before they are
 * first asked for.
 */
#include "Skin/SkinPalette.h"

#include "Platform/Gui/Appearance.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <map>

namespace {
using C = SkinColor;

// All seven records are built on the first call, whichever skin is asked for, and live until the
// program ends. Platform colours are stored in them as markers and not as values, so a change of
// desktop theme needs no rebuild. The designated initialisers must stay in the field order of
// SkinPaletteRecord.
const SkinPaletteRecord &record(AppSkin skin)
{
    // Desktop colours stand for the platform's own under classic; the other skins are fixed.
    static const SkinPaletteRecord classic{
        .accent = C::accent(),
        .secondaryAccent = C::srgb(0.95, 0.62, 0.12),
        .gradientTop = C::accent(0.2),
        .gradientBottom = C::accent(0.02),
        .windowBackground = C::window(),
        .lightPageBackground = C::srgb(0.894, 0.941, 1.0),
        .panelBackground = C::window(),
        .glow = C::clear(),
        .onAccent = C::srgb(1, 1, 1),
        .progressWarning = C::standard(NamedColor::orange),
        .cardFitting = C::clear(),
        .criticalAlert = C::standard(NamedColor::orange),
        // Native segmented picker: a grey track and a raised chosen segment.
        .segmentTrackTop = C::adaptive(QColor::fromRgbF(0, 0, 0, 0.06f), QColor::fromRgbF(1, 1, 1, 0.1f)),
        .segmentTrackBottom = C::adaptive(QColor::fromRgbF(0, 0, 0, 0.06f), QColor::fromRgbF(1, 1, 1, 0.1f)),
        .segmentSelectedTop = C::adaptive(QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.39f, 0.39f, 0.4f)),
        .segmentSelectedBottom = C::adaptive(QColor::fromRgbF(1, 1, 1), QColor::fromRgbF(0.39f, 0.39f, 0.4f)),
        .segmentSelectedStroke = C::adaptive(QColor::fromRgbF(0, 0, 0, 0.12f), QColor::fromRgbF(1, 1, 1, 0.08f)),
        .segmentSelectedText = C::label(),
        .segmentMarker = C::clear(),
        .overviewAccent = C::accent(),
        .overviewPrimaryText = C::label(),
        .overviewSecondaryText = C::secondaryLabel(),
        .overviewPanel = C::control(),
        .overviewLine = C::secondaryLabel(0.15),
        .overviewSignal = C::accent(),
    };
    // Everything here comes from srgb() or a fixed overview colour, so the record resolves alike
    // in light and dark. overviewLine is the opaque pink scaled by at(0.4), which gives an alpha
    // of 0.4.
    static const SkinPaletteRecord cyberpunk{
        .accent = C::srgb(0, 0.9, 1.0),
        .secondaryAccent = C::srgb(1.0, 0.2, 0.6),
        .gradientTop = C::srgb(0.03, 0.1, 0.13),
        .gradientBottom = C::srgb(0.02, 0.025, 0.04),
        .windowBackground = C::srgb(0.02, 0.025, 0.04),
        .lightPageBackground = C::srgb(0.02, 0.025, 0.04),
        .panelBackground = C::srgb(0.04, 0.06, 0.09),
        .glow = C::srgb(0, 0.9, 1.0, 0.22),
        .onAccent = C::srgb(0, 0, 0),
        .progressWarning = C::srgb(1.0, 0.18, 0.58),
        .cardFitting = C::clear(),
        .criticalAlert = C::srgb(1.0, 0.18, 0.58),
        .segmentTrackTop = C::srgb(0.02, 0.025, 0.04, 0.8),
        .segmentTrackBottom = C::srgb(0.02, 0.025, 0.04, 0.8),
        .segmentSelectedTop = C::srgb(0, 0.9, 1.0),
        .segmentSelectedBottom = C::srgb(0, 0.9, 1.0, 0.8),
        .segmentSelectedStroke = C::srgb(0, 0.9, 1.0, 0.85),
        .segmentSelectedText = C::srgb(0, 0, 0),
        .segmentMarker = C::srgb(1.0, 0.2, 0.6),
        .overviewAccent = OverviewPalette::cyberpunkYellow(),
        .overviewPrimaryText = C::srgb(0.96, 0.94, 0.88),
        .overviewSecondaryText = C::srgb(0.77, 0.7, 0.7),
        .overviewPanel = OverviewPalette::cyberpunkPanel(),
        .overviewLine = OverviewPalette::cyberpunkPink().at(0.4),
        .overviewSignal = OverviewPalette::cyberpunkCyan(),
    };
    // Also independent of the dark flag. The window and light page backgrounds are equal, so
    // pageBackground() gives the same near-black in both appearances.
    static const SkinPaletteRecord eva{
        .accent = C::srgb(1.0, 0.42, 0),
        .secondaryAccent = C::srgb(0.95, 0.62, 0.12),
        .gradientTop = C::srgb(0.14, 0.08, 0.02),
        .gradientBottom = C::srgb(0.035, 0.03, 0.022),
        .windowBackground = C::srgb(0.035, 0.03, 0.022),
        .lightPageBackground = C::srgb(0.035, 0.03, 0.022),
        .panelBackground = C::srgb(0.075, 0.06, 0.04),
        .glow = C::srgb(1.0, 0.42, 0, 0.35),
        .onAccent = C::srgb(0, 0, 0),
        .progressWarning = C::srgb(1.0, 0.2, 0.12),
        .cardFitting = C::clear(),
        .criticalAlert = C::srgb(1.0, 0.2, 0.12),
        .segmentTrackTop = C::srgb(0.035, 0.03, 0.022, 0.8),
        .segmentTrackBottom = C::srgb(0.035, 0.03, 0.022, 0.8),
        .segmentSelectedTop = C::srgb(1.0, 0.42, 0),
        .segmentSelectedBottom = C::srgb(1.0, 0.42, 0),
        .segmentSelectedStroke = C::srgb(1.0, 0.42, 0, 0.85),
        .segmentSelectedText = C::srgb(0, 0, 0),
        .segmentMarker = C::srgb(0, 0, 0, 0.65),
        .overviewAccent = OverviewPalette::evaOrange(),
        .overviewPrimaryText = C::srgb(0.96, 0.94, 0.88),
        .overviewSecondaryText = C::srgb(0.78, 0.73, 0.62),
        .overviewPanel = OverviewPalette::evaPanel(),
        .overviewLine = OverviewPalette::evaOrange().at(0.32),
        .overviewSignal = OverviewPalette::evaGreen(),
    };
    // cardFitting is visible in this skin, as the accent at 0.65, whereas the skins before it set
    // it to clear(). The chosen segment fades from the full accent to 0.72 and keeps black text.
    static const SkinPaletteRecord industrial{
        .accent = C::srgb(1.0, 0.478, 0),
        .secondaryAccent = C::srgb(0.949, 0.761, 0),
        .gradientTop = C::srgb(0.19, 0.22, 0.24),
        .gradientBottom = C::srgb(0.07, 0.08, 0.09),
        .windowBackground = C::srgb(0.082, 0.098, 0.11),
        .lightPageBackground = C::srgb(0.082, 0.098, 0.11),
        .panelBackground = C::srgb(0.137, 0.153, 0.165),
        .glow = C::srgb(1.0, 0.478, 0, 0.3),
        .onAccent = C::srgb(0, 0, 0),
        .progressWarning = C::srgb(0.949, 0.761, 0.0),
        .cardFitting = C::srgb(1.0, 0.478, 0, 0.65),
        .criticalAlert = C::srgb(1.0, 0.2, 0.12),
        .segmentTrackTop = C::srgb(0.137, 0.153, 0.165, 0.9),
        .segmentTrackBottom = C::srgb(0, 0, 0, 0.35),
        .segmentSelectedTop = C::srgb(1.0, 0.478, 0),
        .segmentSelectedBottom = C::srgb(1.0, 0.478, 0, 0.72),
        .segmentSelectedStroke = C::srgb(1.0, 0.478, 0, 0.85),
        .segmentSelectedText = C::srgb(0, 0, 0),
        .segmentMarker = C::srgb(0, 0, 0, 0.4),
        .overviewAccent = C::srgb(1.0, 0.478, 0.0),
        .overviewPrimaryText = C::srgb(0.96, 0.94, 0.88),
        .overviewSecondaryText = C::srgb(0.73, 0.74, 0.71),
        .overviewPanel = C::srgb(0.137, 0.153, 0.165),
        .overviewLine = C::srgb(1.0, 0.478, 0.0, 0.32),
        .overviewSignal = C::srgb(1.0, 0.478, 0.0),
    };
    // The one skin besides classic with light surfaces. Its segmentSelectedText and the two
    // overview text tokens are label colours, so these three follow the dark flag given to
    // resolve(), while the other fields are fixed.
    static const SkinPaletteRecord precision{
        .accent = C::srgb(0.839, 0.322, 0.173),
        .secondaryAccent = C::srgb(0.16, 0.18, 0.19),
        .gradientTop = C::srgb(0.93, 0.94, 0.95),
        .gradientBottom = C::srgb(0.78, 0.82, 0.84),
        .windowBackground = C::srgb(0.847, 0.867, 0.878),
        .lightPageBackground = C::srgb(0.847, 0.867, 0.878),
        .panelBackground = C::srgb(0.949, 0.957, 0.961),
        .glow = C::srgb(0.16, 0.18, 0.19, 0.24),
        .onAccent = C::srgb(1, 1, 1),
        .progressWarning = C::srgb(0.69, 0.23, 0.12),
        .cardFitting = C::srgb(0.32, 0.35, 0.37),
        .criticalAlert = C::srgb(1.0, 0.2, 0.12),
        .segmentTrackTop = C::srgb(0, 0, 0, 0.1),
        .segmentTrackBottom = C::srgb(1, 1, 1, 0.25),
        .segmentSelectedTop = C::srgb(1, 1, 1, 0.95),
        .segmentSelectedBottom = C::srgb(0.76, 0.79, 0.81),
        .segmentSelectedStroke = C::srgb(0.16, 0.18, 0.19, 0.25),
        .segmentSelectedText = C::label(),
        .segmentMarker = C::srgb(0.839, 0.322, 0.173),
        .overviewAccent = C::srgb(0.839, 0.322, 0.173),
        .overviewPrimaryText = C::label(),
        .overviewSecondaryText = C::secondaryLabel(),
        .overviewPanel = C::srgb(0.949, 0.957, 0.961),
        .overviewLine = C::srgb(0.839, 0.322, 0.173, 0.32),
        .overviewSignal = C::srgb(0.839, 0.322, 0.173),
    };
    // The segment track runs from translucent black to a faint accent and the chosen segment from
    // light to dark brass, so top and bottom must not be swapped. The overview tokens use a paler
    // brass than the accent.
    static const SkinPaletteRecord steam{
        .accent = C::srgb(1.0, 0.698, 0.29),
        .secondaryAccent = C::srgb(0.804, 0.373, 0.196),
        .gradientTop = C::srgb(0.3, 0.21, 0.13),
        .gradientBottom = C::srgb(0.106, 0.082, 0.063),
        .windowBackground = C::srgb(0.106, 0.082, 0.063),
        .lightPageBackground = C::srgb(0.106, 0.082, 0.063),
        .panelBackground = C::srgb(0.227, 0.165, 0.11),
        .glow = C::srgb(1.0, 0.698, 0.29, 0.34),
        .onAccent = C::srgb(0, 0, 0),
        .progressWarning = C::srgb(1.0, 0.62, 0.24),
        .cardFitting = C::srgb(1.0, 0.698, 0.29, 0.55),
        .criticalAlert = C::srgb(1.0, 0.2, 0.12),
        .segmentTrackTop = C::srgb(0, 0, 0, 0.35),
        .segmentTrackBottom = C::srgb(1.0, 0.698, 0.29, 0.09),
        .segmentSelectedTop = C::srgb(0.94, 0.79, 0.49),
        .segmentSelectedBottom = C::srgb(0.65, 0.43, 0.2),
        .segmentSelectedStroke = C::srgb(1.0, 0.698, 0.29, 0.8),
        .segmentSelectedText = C::srgb(0, 0, 0),
        .segmentMarker = C::srgb(1, 1, 1, 0.2),
        .overviewAccent = C::srgb(0.91, 0.78, 0.5),
        .overviewPrimaryText = C::srgb(0.96, 0.94, 0.88),
        .overviewSecondaryText = C::srgb(0.73, 0.74, 0.71),
        .overviewPanel = C::srgb(0.23, 0.19, 0.15),
        .overviewLine = C::srgb(0.91, 0.78, 0.5, 0.32),
        .overviewSignal = C::srgb(0.91, 0.78, 0.5),
    };
    // The chosen segment is only a tint, 0.2 falling to 0.07, so its text takes the accent itself
    // and not the black of onAccent. The overview tokens are gold, apart from the texts and the
    // panel, and do not follow the cyan accent.
    static const SkinPaletteRecord resonance{
        .accent = C::srgb(0.38, 0.96, 0.92),
        .secondaryAccent = C::srgb(0.95, 0.62, 0.12),
        .gradientTop = C::srgb(0.045, 0.075, 0.095),
        .gradientBottom = C::srgb(0.018, 0.028, 0.038),
        .windowBackground = C::srgb(0.018, 0.028, 0.038),
        .lightPageBackground = C::srgb(0.018, 0.028, 0.038),
        .panelBackground = C::srgb(0.043, 0.075, 0.094),
        .glow = C::srgb(0.38, 0.96, 0.92, 0.28),
        .onAccent = C::srgb(0, 0, 0),
        .progressWarning = C::srgb(1.0, 0.68, 0.28),
        .cardFitting = C::clear(),
        .criticalAlert = C::srgb(1.0, 0.2, 0.12),
        .segmentTrackTop = C::srgb(0.018, 0.028, 0.038, 0.8),
        .segmentTrackBottom = C::srgb(0.018, 0.028, 0.038, 0.8),
        .segmentSelectedTop = C::srgb(0.38, 0.96, 0.92, 0.2),
        .segmentSelectedBottom = C::srgb(0.38, 0.96, 0.92, 0.07),
        .segmentSelectedStroke = C::srgb(0.38, 0.96, 0.92, 0.85),
        .segmentSelectedText = C::srgb(0.38, 0.96, 0.92),
        .segmentMarker = C::srgb(0.38, 0.96, 0.92),
        .overviewAccent = C::srgb(0.84, 0.76, 0.54),
        .overviewPrimaryText = C::srgb(0.96, 0.94, 0.88),
        .overviewSecondaryText = C::srgb(0.73, 0.74, 0.71),
        .overviewPanel = C::srgb(0.1, 0.12, 0.14),
        .overviewLine = C::srgb(0.84, 0.76, 0.54, 0.32),
        .overviewSignal = C::srgb(0.84, 0.76, 0.54),
    };
    // The arguments share one type, so two swapped skins would still compile and only show up as
    // wrong colours on screen.
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

// Multiplies the alpha instead of replacing it, so a colour that is already translucent stays so:
// 0.85 at opacity 0.5 becomes 0.425. The colour is taken by value, which leaves the table entry
// untouched. With an opacity from 0 to 1 the product stays in the range setAlphaF accepts.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}
} // namespace

// The stored rgb is opaque and the opacity is held beside it, so at() can scale it later and
// resolve() applies it once.
SkinColor SkinColor::srgb(double r, double g, double b, double opacity)
{
    SkinColor c;
    c.source = Source::fixed;
    c.rgb = QColor::fromRgbF(float(r), float(g), float(b));
    c.opacity = opacity;
    return c;
}

// Resolves to a valid, fully transparent black. That differs from an unset SkinColor, which
// resolves to an invalid QColor.
SkinColor SkinColor::clear()
{
    return srgb(0, 0, 0, 0);
}

// Records only the source and the opacity. The accent itself is read at resolve time, so
// accent(0.2) in a static record still follows a later change of the platform accent.
SkinColor SkinColor::accent(double opacity)
{
    SkinColor c;
    c.source = Source::systemAccent;
    c.opacity = opacity;
    return c;
}

SkinColor SkinColor::window()
{
    SkinColor c;
    c.source = Source::systemWindow;
    return c;
}

SkinColor SkinColor::label(double opacity)
{
    SkinColor c;
    c.source = Source::systemLabel;
    c.opacity = opacity;
    return c;
}

// The opacity here scales the alpha the label colour already has. secondaryLabel(0.15) therefore
// ends at 0.5 * 0.15 = 0.075 in light and 0.55 * 0.15 = 0.0825 in dark.
SkinColor SkinColor::secondaryLabel(double opacity)
{
    SkinColor c;
    c.source = Source::systemSecondaryLabel;
    c.opacity = opacity;
    return c;
}

// Carries no colour of its own; resolve() also supplies a stand-by value when the platform reports
// no control colour.
SkinColor SkinColor::control()
{
    SkinColor c;
    c.source = Source::systemControl;
    return c;
}

// Each of the two colours brings its own alpha, so light and dark may differ in strength as well
// as hue, as with the classic segment track at 0.06 and 0.1.
SkinColor SkinColor::adaptive(const QColor &light, const QColor &dark)
{
    SkinColor c;
    c.source = Source::adaptive;
    c.rgb = light;
    c.rgbDark = dark;
    return c;
}

// Scales the current opacity and works for every source, since resolve() applies the opacity last.
// Calls compound: at(0.5).at(0.5) on an opaque colour gives 0.25. It returns a copy, so the shared
// OverviewPalette constants do not change.
SkinColor SkinColor::at(double factor) const
{
    SkinColor c = *this;
    c.opacity *= factor;
    return c;
}

// The softness comes from the alpha and not from a grey, so the text takes on some of whatever
// lies behind it.
QColor systemLabelColor(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor systemSecondaryLabelColor(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

namespace OverviewPalette {
// Each name becomes a function around a local static. record() reads these while it builds its own
// statics, and a local static is built on first use, so the value is ready whatever order the
// translation units initialise in. A plain constant at namespace scope would not promise that to
// code in other units.
#define CORVANE_OVERVIEW_COLOR(name, r, g, b)                                                                          \
    const SkinColor &name()                                                                                            \
    {                                                                                                                  \
        static const SkinColor color = SkinColor::srgb(r, g, b);                                                       \
        return color;                                                                                                  \
    }
CORVANE_OVERVIEW_COLOR(cyberpunkPink, 1.0, 0.32, 0.41)
CORVANE_OVERVIEW_COLOR(cyberpunkYellow, 0.96, 0.93, 0.21)
CORVANE_OVERVIEW_COLOR(cyberpunkCyan, 0.39, 0.89, 0.93)
CORVANE_OVERVIEW_COLOR(cyberpunkBackground, 0.035, 0.039, 0.047)
CORVANE_OVERVIEW_COLOR(cyberpunkPanel, 0.094, 0.059, 0.075)
CORVANE_OVERVIEW_COLOR(evaOrange, 1.0, 0.49, 0.09)
CORVANE_OVERVIEW_COLOR(evaGreen, 0.66, 0.79, 0.29)
CORVANE_OVERVIEW_COLOR(evaRed, 0.94, 0.33, 0.2)
CORVANE_OVERVIEW_COLOR(evaBackground, 0.027, 0.043, 0.035)
CORVANE_OVERVIEW_COLOR(evaPanel, 0.078, 0.071, 0.051)
#undef CORVANE_OVERVIEW_COLOR
} // namespace OverviewPalette

// Keeps the name and not a colour, because the light and dark variants differ and the dark flag is
// known only in resolve().
SkinColor SkinColor::standard(NamedColor color, double opacity)
{
    SkinColor c;
    c.source = Source::named;
    c.named = color;
    c.opacity = opacity;
    return c;
}

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// name. Gray is the one name with the same value in both appearances.
QColor namedColor(NamedColor color, bool dark)
{
    const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    switch (color) {
    case NamedColor::blue:
        return dark ? rgb(0.04, 0.52, 1.0) : rgb(0.0, 0.48, 1.0);
    case NamedColor::teal:
        return dark ? rgb(0.25, 0.78, 0.88) : rgb(0.19, 0.69, 0.78);
    case NamedColor::purple:
        return dark ? rgb(0.75, 0.35, 0.95) : rgb(0.69, 0.32, 0.87);
    case NamedColor::gray:
        return dark ? rgb(0.56, 0.56, 0.58) : rgb(0.56, 0.56, 0.58);
    case NamedColor::orange:
        return dark ? rgb(1.0, 0.62, 0.04) : rgb(1.0, 0.58, 0.0);
    case NamedColor::red:
        return dark ? rgb(1.0, 0.27, 0.23) : rgb(1.0, 0.23, 0.19);
    case NamedColor::pink:
        return dark ? rgb(1.0, 0.22, 0.37) : rgb(1.0, 0.18, 0.33);
    case NamedColor::indigo:
        return dark ? rgb(0.37, 0.36, 0.9) : rgb(0.35, 0.34, 0.84);
    case NamedColor::cyan:
        return dark ? rgb(0.39, 0.82, 1.0) : rgb(0.2, 0.68, 0.9);
    case NamedColor::green:
        return dark ? rgb(0.19, 0.82, 0.35) : rgb(0.2, 0.78, 0.35);
    case NamedColor::yellow:
        return dark ? rgb(1.0, 0.84, 0.04) : rgb(1.0, 0.8, 0.0);
    }
    // Reached only by a value outside the cases above; the result is an invalid QColor.
    return {};
}

// Tints are not unique: developer and application are both blue, so a category cannot be told from
// its colour alone. The gray after the switch covers values outside the cases and is also the tint
// of trash.
NamedColor categoryTint(JunkCategory category)
{
    switch (category) {
    case JunkCategory::developer:
        return NamedColor::blue;
    case JunkCategory::cache:
        return NamedColor::teal;
    case JunkCategory::log:
        return NamedColor::purple;
    case JunkCategory::trash:
        return NamedColor::gray;
    case JunkCategory::leftover:
        return NamedColor::orange;
    case JunkCategory::bigFile:
        return NamedColor::red;
    case JunkCategory::duplicate:
        return NamedColor::pink;
    case JunkCategory::privacy:
        return NamedColor::indigo;
    case JunkCategory::mail:
        return NamedColor::cyan;
    case JunkCategory::application:
        return NamedColor::blue;
    case JunkCategory::commandLine:
        return NamedColor::green;
    }
    return NamedColor::gray;
}

// Gray is the fallback for a value outside the three levels. None of the levels uses it, so it
// cannot be mistaken for a real rating.
NamedColor riskColor(Risk risk)
{
    switch (risk) {
    case Risk::safe:
        return NamedColor::green;
    case Risk::caution:
        return NamedColor::orange;
    case Risk::danger:
        return NamedColor::red;
    }
    return NamedColor::gray;
}

// The single step from a table entry to a paintable colour. Each case first finds the base colour
// for its source and then multiplies in the entry's opacity. A new Source needs a case here, or
// its colours fall through to the invalid QColor at the end.
QColor resolve(const SkinColor &color, const SystemColors &system)
{
    switch (color.source) {
    // Gives an invalid colour instead of a transparent one, so a caller can detect a forgotten
    // entry with isValid().
    case SkinColor::Source::unset:
        return {};
    case SkinColor::Source::fixed:
        return withOpacity(color.rgb, color.opacity);
    case SkinColor::Source::systemAccent:
        return withOpacity(system.accent, color.opacity);
    case SkinColor::Source::systemWindow:
        return withOpacity(system.window, color.opacity);
    case SkinColor::Source::named:
        return withOpacity(namedColor(color.named, system.dark), color.opacity);
    case SkinColor::Source::systemLabel:
        return withOpacity(systemLabelColor(system.dark), color.opacity);
    case SkinColor::Source::systemSecondaryLabel:
        return withOpacity(systemSecondaryLabelColor(system.dark), color.opacity);
    case SkinColor::Source::systemControl: {
        // An invalid control colour means the platform gave none. The substitute then follows the
        // dark flag: a grey of 0.118 or plain white.
        const QColor control = system.control.isValid() ? system.control
                               : system.dark            ? QColor::fromRgbF(0.118f, 0.118f, 0.118f)
                                                        : QColor(Qt::white);
        return withOpacity(control, color.opacity);
    }
    // The chosen colour's own alpha is kept and multiplied. A light track of black at 0.06 with
    // opacity 1 stays at 0.06.
    case SkinColor::Source::adaptive:
        return withOpacity(system.dark ? color.rgbDark : color.rgb, color.opacity);
    }
    return {};
}

// Maps token names to record fields, so color() can look them up by string. The names are matched
// literally, and renaming one breaks its callers without a compile error. A new field needs a row
// here and a larger array size: too many rows fail to compile, while too large a size leaves
// trailing entries that have no row.
const std::array<SkinColorToken, 25> &skinColorTokens()
{
    static const std::array<SkinColorToken, 25> tokens{{
        {"accent", &SkinPaletteRecord::accent},
        {"secondaryAccent", &SkinPaletteRecord::secondaryAccent},
        {"gradientTop", &SkinPaletteRecord::gradientTop},
        {"gradientBottom", &SkinPaletteRecord::gradientBottom},
        {"windowBackground", &SkinPaletteRecord::windowBackground},
        {"lightPageBackground", &SkinPaletteRecord::lightPageBackground},
        {"panelBackground", &SkinPaletteRecord::panelBackground},
        {"glow", &SkinPaletteRecord::glow},
        {"onAccent", &SkinPaletteRecord::onAccent},
        {"progressWarning", &SkinPaletteRecord::progressWarning},
        {"cardFitting", &SkinPaletteRecord::cardFitting},
        {"criticalAlert", &SkinPaletteRecord::criticalAlert},
        {"segmentTrackTop", &SkinPaletteRecord::segmentTrackTop},
        {"segmentTrackBottom", &SkinPaletteRecord::segmentTrackBottom},
        {"segmentSelectedTop", &SkinPaletteRecord::segmentSelectedTop},
        {"segmentSelectedBottom", &SkinPaletteRecord::segmentSelectedBottom},
        {"segmentSelectedStroke", &SkinPaletteRecord::segmentSelectedStroke},
        {"segmentSelectedText", &SkinPaletteRecord::segmentSelectedText},
        {"segmentMarker", &SkinPaletteRecord::segmentMarker},
        {"overviewAccent", &SkinPaletteRecord::overviewAccent},
        {"overviewPrimaryText", &SkinPaletteRecord::overviewPrimaryText},
        {"overviewSecondaryText", &SkinPaletteRecord::overviewSecondaryText},
        {"overviewPanel", &SkinPaletteRecord::overviewPanel},
        {"overviewLine", &SkinPaletteRecord::overviewLine},
        {"overviewSignal", &SkinPaletteRecord::overviewSignal},
    }};
    return tokens;
}

// Gives other units access to the file-local tables. The reference stays valid for the whole run,
// because the records are statics.
const SkinPaletteRecord &paletteRecord(AppSkin skin)
{
    return record(skin);
}

// Only classic has two different page colours: the platform window in dark and a fixed pale blue
// in light. The other skins store the same value in both fields, so the choice changes nothing for
// them.
QColor pageBackground(AppSkin skin, const SystemColors &system)
{
    const SkinPaletteRecord &r = record(skin);
    return resolve(system.dark ? r.windowBackground : r.lightPageBackground, system);
}

// Platform colour changes are passed on as changed, which lets users of the palette read their
// tokens again. The skin and the dark flag must stay as given here, because shared() uses them as
// the key of the object.
SkinPalette::SkinPalette(AppSkin skin, bool dark, QObject *parent) : QObject(parent), m_skin(skin), m_dark(dark)
{
    connect(Appearance::instance(), &Appearance::systemColorsChanged, this, &SkinPalette::changed);
}

// Read afresh on each call, so no cached value can go stale after a theme change. The window and
// control colours are asked for by this palette's own flag, which lets a light and a dark palette
// exist side by side. The values must follow the field order of SystemColors.
SystemColors SkinPalette::systemColors() const
{
    const Appearance *appearance = Appearance::instance();
    return {appearance->systemAccent(), appearance->systemWindow(m_dark), m_dark,
            appearance->systemControlBackground(m_dark)};
}

// The pointer to member picks the field, so one function serves all tokens. The call binds tighter
// than the .* operator, which is why record(m_skin) needs no parentheses.
QColor SkinPalette::token(SkinColor SkinPaletteRecord::*member) const
{
    return resolve(record(m_skin).*member, systemColors());
}

// The leading :: is required: inside the class the plain name finds this member and hides the free
// function.
QColor SkinPalette::pageBackground() const
{
    return ::pageBackground(m_skin, systemColors());
}

QColor SkinPalette::label() const
{
    return systemLabelColor(m_dark);
}

QColor SkinPalette::secondaryLabel() const
{
    return systemSecondaryLabelColor(m_dark);
}

// Below secondaryLabel in strength, with an alpha of about a quarter. It has no SkinColor source,
// so a skin record cannot refer to it.
QColor SkinPalette::tertiaryLabel() const
{
    return m_dark ? QColor::fromRgbF(1, 1, 1, 0.25f) : QColor::fromRgbF(0, 0, 0, 0.26f);
}

QColor SkinPalette::separator() const
{
    return m_dark ? QColor::fromRgbF(1, 1, 1, 0.1f) : QColor::fromRgbF(0, 0, 0, 0.1f);
}

// The three materials are plain translucent fills with no blur applied here. Their alpha rises
// from 0.32 through 0.55 to 0.78, so a thicker material hides more of what is behind it; keep that
// order when tuning them.
QColor SkinPalette::ultraThinMaterial() const
{
    return m_dark ? QColor::fromRgbF(0.12f, 0.12f, 0.14f, 0.32f) : QColor::fromRgbF(1, 1, 1, 0.32f);
}

QColor SkinPalette::thinMaterial() const
{
    return m_dark ? QColor::fromRgbF(0.14f, 0.14f, 0.16f, 0.55f) : QColor::fromRgbF(1, 1, 1, 0.55f);
}

QColor SkinPalette::regularMaterial() const
{
    return m_dark ? QColor::fromRgbF(0.17f, 0.17f, 0.18f, 0.78f) : QColor::fromRgbF(0.96f, 0.96f, 0.97f, 0.78f);
}

QColor SkinPalette::controlBackground() const
{
    return Appearance::instance()->systemControlBackground(m_dark);
}

// Looks a token up by its exact, case-sensitive name with a linear scan of the table. An unknown
// name gives an invalid QColor and raises no error.
QColor SkinPalette::color(const QString &name) const
{
    for (const auto &t : skinColorTokens())
        if (name == QLatin1String(t.name))
            return token(t.member);
    // Handled apart because it is chosen from two record fields by the dark flag and so has no row
    // in the token table.
    if (name == QLatin1String("pageBackground"))
        return pageBackground();
    return {};
}

// Text that matches no category gives gray, the same as the fallback of the free function. The ::
// is needed here too, to reach that function and not this member.
QColor SkinPalette::categoryTint(const QString &category) const
{
    const auto c = fromRawValue<JunkCategory>(category);
    return namedColor(c ? ::categoryTint(*c) : NamedColor::gray, m_dark);
}

// Converts the text first and then asks the free riskColor(). The raw text of Risk::danger, for
// example, ends as the light or dark red of namedColor(), and unknown text ends as gray.
QColor SkinPalette::riskColor(const QString &risk) const
{
    const auto r = fromRawValue<Risk>(risk);
    return namedColor(r ? ::riskColor(*r) : NamedColor::gray, m_dark);
}

// Goes past the skin record, so it gives the platform accent even under a skin with a fixed accent
// of its own.
QColor SkinPalette::desktopAccent() const
{
    return resolve(SkinColor::accent(), systemColors());
}

// Creates one object for the whole application on the first call. The static pointer has no lock,
// so calls belong on one thread.
SkinFixedColors *SkinPalette::fixed() const
{
    static SkinFixedColors *colors = nullptr;
    if (!colors) {
        colors = new SkinFixedColors(QCoreApplication::instance());
        // Explicit C++ ownership keeps the QML garbage collector from deleting an object that C++
        // still shares.
        QQmlEngine::setObjectOwnership(colors, QQmlEngine::CppOwnership);
        // The application object deletes its children when it goes. Clearing the pointer then
        // makes a later call build a new object instead of returning a dangling one.
        QObject::connect(colors, &QObject::destroyed, [] { colors = nullptr; });
    }
    return colors;
}

// Keeps one palette for each pair of skin and dark flag, so equal requests get the same pointer
// and share its change signal. Classic in light and classic in dark are two objects. The caller
// must not delete the result, and as the map has no lock, calls belong on one thread.
SkinPalette *SkinPalette::shared(AppSkin skin, bool dark)
{
    static std::map<std::pair<int, bool>, SkinPalette *> palettes;
    const auto key = std::make_pair(int(skin), dark);
    auto it = palettes.find(key);
    if (it != palettes.end())
        return it->second;
    auto *palette = new SkinPalette(skin, dark, QCoreApplication::instance());
    QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
    // The key is captured by value because the local is gone by the time the palette is destroyed.
    // Erasing the entry keeps the map free of dangling pointers.
    QObject::connect(palette, &QObject::destroyed, [key] { palettes.erase(key); });
    palettes.emplace(key, palette);
    return palette;
}

// Under classic this is a fixed blue, so the brand colour stays the same when the user changes the
// platform accent. The other skins use their own accent.
QColor SkinPalette::brand() const
{
    return m_skin == AppSkin::classic ? QColor::fromRgbF(0.16f, 0.47f, 0.94f) : accent();
}

// Same rule as brand(). The classic orange here is separate from the secondaryAccent in the
// classic record, so changing one does not change the other.
QColor SkinPalette::secondaryBrand() const
{
    return m_skin == AppSkin::classic ? QColor::fromRgbF(0.96f, 0.55f, 0.16f) : secondaryAccent();
}
