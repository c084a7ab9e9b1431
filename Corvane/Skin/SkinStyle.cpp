/*
 * Holds the looks of the seven skins as constants and hands them out by AppSkin. The constants are
 * assembled into one record per skin inside styleRecord; the free accessors and SkinStyle's
 * getters read their slice from there, while focusRingStyle keeps a table of its own. SkinStyle
 * wraps one skin's record in QObjects, and shared keeps one such object per skin for reuse. A new
 * skin therefore needs a record, a focus ring, an argument in both perSkin calls and a larger
 * array in shared.
 */
#include "Skin/SkinStyle.h"

#include "Skin/Fonts.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinItems.h"
#include "Skin/SkinSurface.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <array>

namespace {
using K = ControlShape::Kind;
using B = SkinBackdrop;
using S = CardStyle::Surface;
using F = CardStyle::Fittings;

// surface, brackets, side bar, ticks, fittings, inset, top rule, inner rim
constexpr CardStyle classicCard{S::frosted, false, false, false, F::none, 0, false, false};
// Values go by position, in the order named above classicCard, so a field added in the middle of
// CardStyle shifts the meaning of every row here.
constexpr CardStyle cyberpunkCard{S::panel, true, false, false, F::none, 0, false, false};
constexpr CardStyle evaCard{S::panel, false, true, false, F::none, 0, false, false};
// Read by position: panel surface, no brackets, side bar or ticks, rivets with an inset of 5, a
// top rule and no inner rim. The inset belongs to the fittings; rows with F::none keep it at 0.
constexpr CardStyle industrialCard{S::panel, false, false, false, F::rivets, 5, true, false};
constexpr CardStyle precisionCard{S::panel, false, false, false, F::screws, 4, false, false};
constexpr CardStyle steamCard{S::panel, false, false, false, F::rivets, 5, false, true};
constexpr CardStyle resonanceCard{S::cutPanel, false, false, true, F::none, 0, false, false};

using M = SegmentedStyle::Marker;
// radius, cut, spacing, marker, monospaced titles, ruler
constexpr SegmentedStyle classicSegments{0, 0, 3, M::none, false, false};
// A row sets a radius or a cut, not both: here the cut is 5 and the radius 0, in steamSegments the
// radius is 7 and the cut 0. Classic and eva leave both at 0.
constexpr SegmentedStyle cyberpunkSegments{0, 5, 3, M::bottomBar, true, false};
constexpr SegmentedStyle evaSegments{0, 0, 3, M::leadingBar, true, false};
constexpr SegmentedStyle industrialSegments{2, 0, 3, M::cornerDots, true, false};
// The two closing flags are the reverse of the other skinned rows: titles are not monospaced, but
// there is a ruler. Both are plain bools, so swapping them would still compile.
constexpr SegmentedStyle precisionSegments{4, 0, 3, M::centredBar, false, true};
constexpr SegmentedStyle steamSegments{7, 0, 3, M::innerOutline, true, false};
constexpr SegmentedStyle resonanceSegments{0, 7, 4, M::diamond, true, false};

using Sh = SkinSurface::Shape;
// panel {shape, radius, cut}, hero cut, panel stroke, primary {…}, gradient, shadow,
// secondary radius and stroke opacity, history {…}
constexpr OverviewStyle classicOverview{{Sh::RoundedRect, 15, 0}, 0, 0.8, {Sh::RoundedRect, 8, 0}, true, false, 7, 0.4,
                                        {Sh::RoundedRect, 9, 0}};
// Traced by position: panel cut 6, hero cut 18, panel stroke 0.8, primary cut 8, no gradient, no
// shadow, secondary radius 0 with stroke opacity 0.7, history cut 8. In each shape triple the size
// stands third for a cut and second for a radius.
constexpr OverviewStyle
    cyberpunkOverview{{Sh::CyberpunkPanel, 0, 6}, 18, 0.8, {Sh::CyberpunkButton, 0, 8}, false, false, 0, 0.7,
                      {Sh::CyberpunkButton, 0, 8}};
constexpr OverviewStyle evaOverview{{Sh::Rectangle, 0, 0}, 0, 0.8, {Sh::Rectangle, 0, 0}, true, false, 0, 0.7,
                                    {Sh::Rectangle, 0, 0}};
constexpr OverviewStyle industrialOverview{
    {Sh::RoundedRect, 2, 0}, 0, 0.8, {Sh::RoundedRect, 3, 0}, true, false, 3, 0.4, {Sh::RoundedRect, 4, 0}};
constexpr OverviewStyle precisionOverview{{Sh::RoundedRect, 6, 0}, 0, 0.8, {Sh::RoundedRect, 3, 0}, true, false, 3, 0.4,
                                          {Sh::RoundedRect, 4, 0}};
// The panel stroke of 1.5 and the second true, the shadow, set this row apart; the other six have
// 0.8 and no shadow.
constexpr OverviewStyle steamOverview{{Sh::RoundedRect, 7, 0}, 0, 1.5, {Sh::RoundedRect, 3, 0}, true, true, 3, 0.4,
                                      {Sh::RoundedRect, 4, 0}};
// Panel, primary and history each carry their own cut, 8, 7 and 6. The secondary entry is a bare
// radius without a shape, so it stays at 3 here although its neighbours are cut.
constexpr OverviewStyle resonanceOverview{{Sh::ResonanceCut, 0, 8}, 18, 0.8, {Sh::Chamfer, 0, 7}, false, false, 3, 0.4,
                                          {Sh::Chamfer, 0, 6}};

// dialog title, body, figure, page, title, hero, label
constexpr SkinTypography classicType{"rounded", "default", "rounded", "default", "rounded", "rounded", "default"};
// Used by cyberpunk, industrial and steam alike, so a change here reaches all three.
constexpr SkinTypography consoleType{"monospaced", "monospaced", "monospaced", "monospaced",
                                     "monospaced", "monospaced", "monospaced"};
// Equals consoleType except for the sixth entry, the hero, which is serif. A change meant for the
// whole monospaced group has to be made in both rows.
constexpr SkinTypography evaType{"monospaced", "monospaced", "monospaced", "monospaced",
                                 "monospaced", "serif",      "monospaced"};
// Figures and labels are monospaced but the page entry is not, so SkinFonts::monospacedPage
// answers false here, as it does for classic; the other five skins give true.
constexpr SkinTypography precisionType{"default", "default", "monospaced", "default",
                                       "default", "default", "monospaced"};
constexpr SkinTypography resonanceType{"default", "monospaced", "monospaced", "monospaced",
                                       "default", "default",    "monospaced"};

// One scale for every skin.
constexpr TextSizes sizes{8, 9, 10, 11, 12, 13, 14, 15, 17, 20, 22, 27};
// The desktop's named styles: large title, title, title 2, title 3, headline, body, callout,
// subheadline, footnote, caption, caption 2.
constexpr NamedTextStyles styles{{26, 400}, {22, 400}, {17, 400}, {15, 400}, {13, 700}, {13, 400},
                                 {12, 400}, {11, 400}, {10, 400}, {10, 400}, {10, 500}};
constexpr DisplaySizes display{5, 5.5, 6, 6.5, 7, 7.5, 8.5, 10.5, 16, 18, 19, 21, 23, 25, 26, 28, 30, 32, 34, 36};
// margin, list margin, form margin, maximum width, title, compact title, prominent title,
// columns margin
constexpr PageLayout page{24, 20, 22, 900, 27, 26, 28, 0};
// The desktop's own alert under every skin: padding, spacing, sign, width, title size and weight
constexpr AlertLayout desktopAlert{20, 12, 32, 420, 14, 700};

using CD = PageControls::Design;
// controls, confirmation
constexpr PageControls desktopControls{CD::desktop, CD::desktop};
// Serves the six skins other than classic, for the controls and the confirmation both.
constexpr PageControls consoleControls{CD::console, CD::console};

// rail, kicker, heading, heading trailing, extra bottom padding, tile radius
constexpr PageDress classicDress{"", "", "", false, 0, 7.5};
// After the three texts come the trailing heading, 120 of extra bottom padding and a tile radius
// of 1. No other dress sets the trailing flag; the padding of 120 recurs in evaDress and
// steamDress and is 0 in the rest.
constexpr PageDress cyberpunkDress{"LOCAL TERMINAL / CRV-01",
                                   "CORVANE // FILE SCANNER",
                                   "01 / FILE ANALYSIS",
                                   true,
                                   120,
                                   1};
constexpr PageDress evaDress{"NODE-01 / SCAN CONTROL",
                             "CORVANE // CORE SYSTEM INTERFACE",
                             "CORE / FILE ANALYSIS : NODE-01",
                             false,
                             120,
                             0};
constexpr PageDress industrialDress{"ASSEMBLY LINE / STORAGE",
                                    "HEAVY INDUSTRY // STORAGE CONTROL",
                                    "01 / FILE ANALYSIS",
                                    false,
                                    0,
                                    1};
// The kicker holds a middle dot, which is not ASCII. In UTF-8 it takes two bytes, C2 B7, and
// reading it with fromLatin1, as the font names are read, would show a stray extra character
// before the dot.
constexpr PageDress precisionDress{"INSTRUMENT SERIES / LOCAL VOLUME",
                                   "CORVANE \u00B7 STORAGE INSTRUMENT",
                                   "01 / FILE ANALYSIS",
                                   false,
                                   0,
                                   3};
constexpr PageDress steamDress{"BRASSWORKS / FILE ENGINE",
                               "BRASSWORKS // MECHANICAL CONSOLE",
                               "01 / FILE ANALYSIS",
                               false,
                               120,
                               3.5};
constexpr PageDress resonanceDress{"LOCAL NODE / RESONANCE",
                                   "RESONANCE TERMINAL // FILE ANALYSIS",
                                   "01 / FILE ANALYSIS",
                                   false,
                                   0,
                                   1};

using SD = SkinDecor::Sidebar;
using OD = SkinDecor::Overview;
using PD = SkinDecor::Panel;
} // namespace

// The seven records are function statics, set up once and kept until the program ends, and perSkin
// picks the one for the skin. Callers get a reference into that storage, which is why perSkin has
// to pass on a reference and not a copy. The rows are positional, so a new field of
// SkinStyleRecord has to be added at the same place in all seven.
const SkinStyleRecord &styleRecord(AppSkin skin)
{
    // sizes, styles, display, page and desktopAlert go into every record; giving one skin its own
    // scale means replacing the name in its record, not editing the shared constant. Classic is
    // also the only record whose item shapes differ from its control shape: a plain rectangle for
    // controls, continuous rectangles of radius 10 and 8 for items.
    static const SkinStyleRecord classic{{K::rectangle, 0, 0},
                                         "▶",
                                         false,
                                         32,
                                         5,
                                         "◤",
                                         "READY",
                                         B::None,
                                         false,
                                         classicCard,
                                         classicSegments,
                                         classicOverview,
                                         classicType,
                                         sizes,
                                         styles,
                                         display,
                                         page,
                                         classicDress,
                                         {SD::plain, OD::themed, false, true, PD::plain},
                                         desktopControls,
                                         {{K::continuousRect, 10, 0}, {K::continuousRect, 8, 0}, 7},
                                         desktopAlert};
    // The overview design in the decor group, OD::neon here, also decides SkinStyle::sectionMarks
    // and markColor: this skin gets marks, in cyberpunkPink.
    static const SkinStyleRecord cyberpunk{{K::chamfer, 0, 6},
                                           "▸",
                                           true,
                                           26,
                                           4,
                                           "◢",
                                           "ONLINE",
                                           B::Cyberpunk,
                                           true,
                                           cyberpunkCard,
                                           cyberpunkSegments,
                                           cyberpunkOverview,
                                           consoleType,
                                           sizes,
                                           styles,
                                           display,
                                           page,
                                           cyberpunkDress,
                                           {SD::neon, OD::neon, true, false, PD::neon},
                                           consoleControls,
                                           {{K::chamfer, 0, 6}, {K::chamfer, 0, 6}, 4},
                                           desktopAlert};
    // OD::syncTerminal switches the section marks on as well, in evaGreen.
    static const SkinStyleRecord eva{{K::rectangle, 0, 0},
                                     "▶",
                                     false,
                                     32,
                                     5,
                                     "◤",
                                     "NOMINAL",
                                     B::Eva,
                                     true,
                                     evaCard,
                                     evaSegments,
                                     evaOverview,
                                     evaType,
                                     sizes,
                                     styles,
                                     display,
                                     page,
                                     evaDress,
                                     {SD::syncTerminal, OD::syncTerminal, true, false, PD::syncTerminal},
                                     consoleControls,
                                     {{K::rectangle, 0, 0}, {K::rectangle, 0, 0}, 4},
                                     desktopAlert};
    // OD::themed, as under classic and precision, leaves the section marks off and their colour
    // transparent.
    static const SkinStyleRecord industrial{{K::rectangle, 0, 0},
                                            "▶",
                                            false,
                                            32,
                                            5,
                                            "▣",
                                            "NOMINAL",
                                            B::Mechanical,
                                            false,
                                            industrialCard,
                                            industrialSegments,
                                            industrialOverview,
                                            consoleType,
                                            sizes,
                                            styles,
                                            display,
                                            page,
                                            industrialDress,
                                            {SD::console, OD::themed, true, false, PD::console},
                                            consoleControls,
                                            {{K::rectangle, 0, 0}, {K::rectangle, 0, 0}, 4},
                                            desktopAlert};
    // The radius of 5 is written three times, once for the control and twice for the items.
    // Nothing links them, so they have to be changed together to keep the outlines alike.
    static const SkinStyleRecord precision{{K::roundedRect, 5, 0},
                                           "▶",
                                           false,
                                           42,
                                           3,
                                           "◇",
                                           "CALIBRATED",
                                           B::Mechanical,
                                           false,
                                           precisionCard,
                                           precisionSegments,
                                           precisionOverview,
                                           precisionType,
                                           sizes,
                                           styles,
                                           display,
                                           page,
                                           precisionDress,
                                           {SD::console, OD::themed, true, true, PD::console},
                                           consoleControls,
                                           {{K::roundedRect, 5, 0}, {K::roundedRect, 5, 0}, 4},
                                           desktopAlert};
    static const SkinStyleRecord steam{{K::roundedRect, 3, 0},
                                       "▶",
                                       false,
                                       24,
                                       6,
                                       "◉",
                                       "PRESSURIZED",
                                       B::Mechanical,
                                       false,
                                       steamCard,
                                       steamSegments,
                                       steamOverview,
                                       consoleType,
                                       sizes,
                                       styles,
                                       display,
                                       page,
                                       steamDress,
                                       {SD::console, OD::brass, true, false, PD::console},
                                       consoleControls,
                                       {{K::roundedRect, 3, 0}, {K::roundedRect, 3, 0}, 4},
                                       desktopAlert};
    // The outline's cut of 6 is repeated in both item shapes, while its focus ring in
    // focusRingStyle uses 7; a change of the outline has to be carried to both places.
    static const SkinStyleRecord resonance{{K::resonanceCut, 0, 6},
                                           "◈",
                                           true,
                                           40,
                                           3,
                                           "◈",
                                           "SYNCED",
                                           B::Resonance,
                                           true,
                                           resonanceCard,
                                           resonanceSegments,
                                           resonanceOverview,
                                           resonanceType,
                                           sizes,
                                           styles,
                                           display,
                                           page,
                                           resonanceDress,
                                           {SD::console, OD::resonance, true, false, PD::console},
                                           consoleControls,
                                           {{K::resonanceCut, 0, 6}, {K::resonanceCut, 0, 6}, 4},
                                           desktopAlert};
    // The arguments are matched to skins by position alone. All seven have the same type, so two
    // in the wrong order would compile and silently swap the looks of two skins.
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

// Returns a copy, where the accessors below return references into the static record.
ControlShape controlShape(AppSkin skin)
{
    return styleRecord(skin).controlShape;
}

// The reference points into the record held by styleRecord, so it stays valid for the rest of the
// run and there is nothing for the caller to free.
const SegmentedStyle &segmentedStyle(AppSkin skin)
{
    return styleRecord(skin).segmented;
}

const SkinTypography &typography(AppSkin skin)
{
    return styleRecord(skin).typography;
}

const OverviewStyle &overviewStyle(AppSkin skin)
{
    return styleRecord(skin).overview;
}

// Rings are kept apart from SkinStyleRecord and are not computed from the control shape. When a
// skin's outline changes in its record, its ring here has to be adjusted by hand.
const FocusRingStyle &focusRingStyle(AppSkin skin)
{
    using Sh = SkinSurface::Shape;
    // shape, radius, cut, width, offset, opacity, glow: the desktop's soft accent halo under
    // classic; elsewhere a sharper line in the skin's control outline.
    static const FocusRingStyle classic{Sh::RoundedRect, 7, 0, 3, 3, 0.5, false};
    // The control is a chamfer with a cut of 6; the ring lies 3 outside it and takes the slightly
    // larger cut of 7. Width is 1.5 at full opacity, and the closing true adds the glow, which
    // only resonance shares.
    static const FocusRingStyle cyberpunk{Sh::Chamfer, 0, 7, 1.5, 3, 1, true};
    static const FocusRingStyle eva{Sh::Rectangle, 0, 0, 2, 3, 1, false};
    static const FocusRingStyle industrial{Sh::RoundedRect, 3, 0, 2, 3, 0.9, false};
    static const FocusRingStyle precision{Sh::RoundedRect, 7, 0, 1.5, 3, 1, false};
    // The same widening for a rounded outline: control radius 3, ring radius 5, at an offset of 3.
    static const FocusRingStyle steam{Sh::RoundedRect, 5, 0, 2, 3, 0.9, false};
    static const FocusRingStyle resonance{Sh::ResonanceCut, 0, 7, 1.5, 3, 1, true};
    return perSkin(skin, classic, cyberpunk, eva, industrial, precision, steam, resonance);
}

// The design names in the typography rows are plain ASCII, so decoding them as Latin-1 loses
// nothing. A name with other characters would need a different conversion.
QString SkinFonts::family(const char *design)
{
    return Fonts::family(QString::fromLatin1(design));
}

bool SkinFonts::monospacedPage() const
{
    // Compares the text, not the pointers: equal literals need not share an address, so == on the
    // two char pointers could give either answer.
    return qstrcmp(m_typography.page, "monospaced") == 0;
}

// Each helper object gets its part of the same record and this as its parent, so QObject deletes
// them together with the style. The initialisers use the parameter skin rather than m_skin, which
// keeps them independent of the order in which the members are declared.
SkinStyle::SkinStyle(AppSkin skin, QObject *parent)
    : QObject(parent),
      m_skin(skin),
      m_size(new SkinTextSizes(styleRecord(skin).sizes, this)),
      m_text(new SkinNamedTextStyles(styleRecord(skin).styles, this)),
      m_fonts(new SkinFonts(styleRecord(skin).typography, this)),
      m_display(new SkinDisplaySizes(styleRecord(skin).display, this)),
      m_page(new SkinPageLayout(styleRecord(skin).page, this)),
      m_alert(new SkinAlertLayout(styleRecord(skin).alert, this))
{ }

// True for exactly the two designs to which markColor gives a visible colour. A design added here
// needs a case there too, or its marks would be drawn transparent.
bool SkinStyle::sectionMarks() const
{
    const SkinDecor::Overview design = styleRecord(m_skin).decor.overview;
    return design == SkinDecor::Overview::neon || design == SkinDecor::Overview::syncTerminal;
}

QColor SkinStyle::markColor() const
{
    // Accent and window stay invalid and the scheme is set to dark, so the mark does not follow
    // the desktop. This suits only palette entries with a fixed colour; one that refers to the
    // desktop accent would have nothing to resolve to.
    const SystemColors fixed{QColor(), QColor(), true};
    switch (styleRecord(m_skin).decor.overview) {
    case SkinDecor::Overview::neon:
        return resolve(OverviewPalette::cyberpunkPink(), fixed);
    case SkinDecor::Overview::syncTerminal:
        return resolve(OverviewPalette::evaGreen(), fixed);
    // The designs without marks are listed instead of using a default, so that compilers which
    // check switches over enums can warn when a new design has no case.
    case SkinDecor::Overview::themed:
    case SkinDecor::Overview::brass:
    case SkinDecor::Overview::resonance:
        break;
    }
    // Transparent is a valid colour with zero alpha, unlike a default QColor(), which is invalid.
    // Callers can paint with it unchecked and nothing shows.
    return QColor(Qt::transparent);
}

// The number is a SkinSurface::Shape, translated by shapeFor, and must not be read as a
// ControlShape::Kind. It carries neither radius nor cut: under classic, tile and action give the
// same number although the record holds radii of 10 and 8.
int SkinStyle::tileShapeKind() const
{
    return int(SkinSurface::shapeFor(styleRecord(m_skin).items.tile.kind));
}

int SkinStyle::actionShapeKind() const
{
    return int(SkinSurface::shapeFor(styleRecord(m_skin).items.action.kind));
}

// Reads the control's own shape, not an item's. The result equals that of the tile and action
// getters for every skin but classic, where the control is a rectangle.
int SkinStyle::controlShapeKind() const
{
    return int(SkinSurface::shapeFor(styleRecord(m_skin).controlShape.kind));
}

// The family is looked up through Fonts on each call and not stored. Under classic the design is
// "rounded", under cyberpunk "monospaced".
QString SkinStyle::dialogTitleFont() const
{
    return Fonts::family(QString::fromLatin1(typography(m_skin).dialogTitle));
}

QString SkinStyle::bodyFont() const
{
    return Fonts::family(QString::fromLatin1(typography(m_skin).body));
}

QString SkinStyle::figureFont() const
{
    return Fonts::family(QString::fromLatin1(typography(m_skin).figure));
}

// Creates the style on the first request for a skin and returns the same object afterwards. Call
// it on the application's thread once the application object exists: the new style becomes its
// child, and without an application it would have no parent to delete it. The caller must not
// delete the result.
SkinStyle *SkinStyle::shared(AppSkin skin)
{
    // Value-initialised, so every slot starts as null. The size has to match the number of AppSkin
    // cases, since operator[] does not check the index from caseIndex.
    static std::array<SkinStyle *, 7> styles{};
    // A reference to the slot itself, so the assignments below, including the one made later in
    // the lambda, write into the array.
    SkinStyle *&style = styles[size_t(caseIndex(skin))];
    if (!style) {
        style = new SkinStyle(skin, QCoreApplication::instance());
        // Keeps the QML engine from claiming the object and garbage collecting it while this array
        // still points to it.
        QQmlEngine::setObjectOwnership(style, QQmlEngine::CppOwnership);
        // Empties the slot when the style dies with the application, so that a later call builds a
        // new one instead of returning a dangling pointer. The lambda may capture by reference
        // because the slot it refers to is static and outlives this call.
        QObject::connect(style, &QObject::destroyed, [&style] { style = nullptr; });
    }
    return style;
}
