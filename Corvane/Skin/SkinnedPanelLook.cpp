/*
 * Holds the colours, measures and wording of two monitor panel designs as constant records and
 * hands them out by design. skinnedPanelRecord is the single place that decides which designs have
 * a record; the visibility test and the look objects both build on it. SkinnedPanelLooks wraps a
 * record in an object for QML the first time it is asked for and returns that same object
 * afterwards. Its shown method also takes the panel style into account and gives null when the
 * skinned panel doesn't apply.
 */
#include "Skin/SkinnedPanelLook.h"

#include "Foundation/EnumText.h"

#include <QQmlEngine>

namespace {

// Channels run from 0 to 1, with full opacity unless an alpha is given. An alpha outside that
// range makes QColor return an invalid colour.
QColor rgb(float r, float g, float b, float a = 1)
{
    return QColor::fromRgbF(r, g, b, a);
}

// As SkinKit.fade: the colour with its opacity scaled.
QColor faded(QColor color, qreal opacity)
{
    // Multiplies the alpha the colour already has instead of replacing it: 0.8 on an opaque colour
    // gives 0.8, on a half-transparent one 0.4. The parameter is a copy, so the caller's palette
    // colour is untouched.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

const QColor black45 = rgb(0, 0, 0, 0.45f);
// Fills the colour fields that a design has no use for, so that each still holds a valid colour
// which paints nothing.
const QColor none = QColor(Qt::transparent);

// The sync terminal: amber and orange on near-black, hazard stripes, rectangles only.
SkinnedPanelRecord syncTerminalRecord()
{
    // The palette is named first because most of these colours serve several roles below. Changing
    // orange, for example, moves the accent, labels, memory and upload tints, network frame and
    // alerted header line together.
    const QColor orange = rgb(1.0f, 0.42f, 0.0f);
    const QColor amber = rgb(1.0f, 0.72f, 0.0f);
    const QColor hazard = rgb(1.0f, 0.83f, 0.0f);
    const QColor green = rgb(0.45f, 1.0f, 0.1f);
    const QColor red = rgb(1.0f, 0.2f, 0.12f);
    // Besides secondary text, this colours the interface name and is the first temperature tint.
    const QColor dim = rgb(0.55f, 0.48f, 0.38f);
    // Designated initializers must follow the order in which the record declares its fields, and a
    // field left out silently takes its default. A new field should therefore be set in both
    // records. Some fields work as groups: here the card's own padding is zero and its body has
    // {8, 6}, which lets the title bar reach the card's edges, while the gaps between sections and
    // cards replace column spacing. The header line turns from green to orange on alert, but the
    // header note stays amber in both states.
    return {
        .name = QStringLiteral("evaPanel"),
        .cardName = QStringLiteral("evaMetricCard"),
        .wording = QStringLiteral("eva"),
        .background = rgb(0.035f, 0.03f, 0.022f),
        .panel = rgb(0.075f, 0.06f, 0.04f),
        .text = rgb(0.95f, 0.92f, 0.85f),
        .dim = dim,
        .ok = green,
        .accent = orange,
        .label = orange,
        .alert = red,
        .hazard = hazard,
        .cpuTint = amber,
        .memoryTint = orange,
        .diskTint = hazard,
        .powerTint = amber,
        .downloadTint = amber,
        .uploadTint = orange,
        .uploadTotalTint = amber,
        .linkTint = amber,
        .interfaceColor = dim,
        .networkFrameTint = orange,
        .scanButtonFill = hazard,
        .titleBarColor = black45,
        .scanLineColor = rgb(0, 0, 0, 0.16f),
        .bracketColor = faded(hazard, 0.8),
        .headerLineColor = faded(green, 0.8),
        .headerLineAlertColor = orange,
        .headerNoteColor = amber,
        .headerNoteAlertColor = amber,
        .temperatureTints = {dim, amber, orange, red},
        .gridStep = 0,
        .glowCenterX = 0.5,
        .glowStartRadius = 20,
        .glowEndRadius = 360,
        .hazardBand = 7,
        .hazardRules = true,
        .dashes = false,
        .scanLineStep = 4,
        .outlined = true,
        .bracketInset = 3,
        .bracketArm = 10,
        .contentTop = 17,
        .columnSpacing = 0,
        .sectionGap = 10,
        .cardGap = 7,
        .headerSpacing = 3,
        .headerLineSpacing = 8,
        .baselineRows = true,
        .strokeWidth = 0.8,
        .cardCut = 0,
        .footerCut = 0,
        .scanButtonCut = 0,
        .glyph = QString(),
        .titleSlashes = false,
        .titleSize = 17,
        .titleGlowOpacity = 0,
        .stateDotGlow = 0,
        .tag = QStringLiteral("// SYNC TERMINAL"),
        .tagSize = 9,
        .state = QStringLiteral("STANDBY"),
        .alertState = QStringLiteral("ALERT"),
        .headerShowsDiskLow = true,
        .terminal = QStringLiteral("TERMINAL 01"),
        .headerNoteBold = true,
        .cardTitleBar = true,
        .cardPadding = {0, 0},
        .cardBodyPadding = {8, 6},
        .cardRowSpacing = 5,
        .cardStroke = 0.28,
        .cardValueSize = 22,
        .cardNoteSize = 9,
        .cardGlowOpacity = 0.35,
        .cardGlowRadius = 3,
        .cardSegments = 32,
        .cardBarHeight = 5,
        .cardBarGap = 1.5,
        .cpuLabel = QStringLiteral("CPU / PULSE"),
        .temperatureLabel = QStringLiteral("CPU / TEMP"),
        .memoryLabel = QStringLiteral("MEM / LOAD"),
        .diskLabel = QStringLiteral("DISK / VOL"),
        .cpuUnit = QStringLiteral("%"),
        .temperatureUnit = QStringLiteral("°C"),
        .amountUnit = QStringLiteral("GB"),
        .powerLabel = QStringLiteral("PWR / DRAW"),
        .powerUnit = QStringLiteral("W"),
        .powerPadding = {8, 7},
        .powerSpacing = 6,
        .powerStroke = 0.28,
        .powerValueSize = 16,
        .powerGlowOpacity = 0,
        .valuesTrailing = true,
        .networkLabel = QStringLiteral("NET / UPLINK"),
        .networkPadding = {8, 8},
        .networkSpacing = 5,
        .ratesInline = false,
        .linkSize = 9,
        .vpnLabel = QStringLiteral("LINK / VPN"),
        .vpnPadding = 0,
        .vpnSpacing = 0,
        .vpnHeaderSpacing = 5,
        .vpnBodyPadding = {8, 6},
        .vpnBodySpacing = 5,
        .vpnStroke = 0.28,
        .vpnFrameFollowsLink = false,
        .vpnRule = false,
        .vpnDotMargin = 2,
        .vpnDotGlow = 0,
        .vpnDetailSize = 8,
        .linkedState = QStringLiteral("STABLE"),
        .resetLabel = QStringLiteral("RESET"),
        .resetBold = true,
        .splitTotals = false,
        .flowText = QStringLiteral("FLOW // NORMAL"),
        .startLabel = QStringLiteral("启动扫描"),
        .scanKicker = QStringLiteral("EXECUTE"),
        .idleStatus = QStringLiteral("待命"),
        .scanButtonPadding = 28,
        .footerButtonWidth = 34,
        .footerStroke = 0.4,
    };
}

// The neon console: cyan, magenta and yellow on blue-black, a grid, cut corners and glows.
SkinnedPanelRecord neonRecord()
{
    // Cyan and magenta work as a pair here: CPU against memory, download against upload. Magenta
    // is also the alert colour, so changing it alters ordinary tints as well as warnings.
    const QColor cyan = rgb(0.0f, 0.9f, 1.0f);
    const QColor magenta = rgb(1.0f, 0.18f, 0.58f);
    // Shared by the disk and power tints and the third temperature tint.
    const QColor yellow = rgb(0.97f, 1.0f, 0.24f);
    // Used for labels as well as secondary text, unlike the other record, where labels take the
    // accent colour. The header line has this colour with or without an alert.
    const QColor dim = rgb(0.36f, 0.52f, 0.58f);
    // Sets the same fields as the other record, so the two can be compared entry by entry. The
    // spacing is placed the other way round: cards carry {10, 7} themselves with no body padding,
    // and column spacing of 11 stands in for the section and card gaps, which are 0. The state
    // word is LIVE in both states, so an alert shows through colour, such as the note turning from
    // dim to magenta. Empty units, terminal name and scan kicker are deliberate values of this
    // design, not defaults to be filled in.
    return {
        .name = QStringLiteral("cyberpunkPanel"),
        .cardName = QStringLiteral("cyberpunkMetricCard"),
        .wording = QStringLiteral("cyberpunk"),
        .background = rgb(0.02f, 0.025f, 0.04f),
        .panel = rgb(0.04f, 0.06f, 0.09f),
        .text = rgb(0.85f, 0.97f, 1.0f),
        .dim = dim,
        .ok = rgb(0.22f, 1.0f, 0.08f),
        .accent = cyan,
        .label = dim,
        .alert = magenta,
        .hazard = none,
        .cpuTint = cyan,
        .memoryTint = magenta,
        .diskTint = yellow,
        .powerTint = yellow,
        .downloadTint = cyan,
        .uploadTint = magenta,
        .uploadTotalTint = magenta,
        .linkTint = magenta,
        .interfaceColor = cyan,
        .networkFrameTint = magenta,
        .scanButtonFill = cyan,
        .titleBarColor = none,
        .scanLineColor = rgb(0, 0, 0, 0.25f),
        .bracketColor = faded(cyan, 0.8),
        .headerLineColor = dim,
        .headerLineAlertColor = dim,
        .headerNoteColor = dim,
        .headerNoteAlertColor = magenta,
        .temperatureTints = {dim, cyan, yellow, magenta},
        .gridStep = 16,
        .glowCenterX = 0,
        .glowStartRadius = 10,
        .glowEndRadius = 320,
        .hazardBand = 0,
        .hazardRules = false,
        .dashes = true,
        .scanLineStep = 3,
        .outlined = false,
        .bracketInset = 6,
        .bracketArm = 14,
        .contentTop = 14,
        .columnSpacing = 11,
        .sectionGap = 0,
        .cardGap = 0,
        .headerSpacing = 4,
        .headerLineSpacing = 5,
        .baselineRows = false,
        .strokeWidth = 0.5,
        .cardCut = 6,
        .footerCut = 5,
        .scanButtonCut = 7,
        .glyph = QStringLiteral("◢"),
        .titleSlashes = true,
        .titleSize = 16,
        .titleGlowOpacity = 0.5,
        .stateDotGlow = 4,
        .tag = QStringLiteral("SYS.MONITOR"),
        .tagSize = 10,
        .state = QStringLiteral("LIVE"),
        .alertState = QStringLiteral("LIVE"),
        .headerShowsDiskLow = false,
        .terminal = QString(),
        .headerNoteBold = false,
        .cardTitleBar = false,
        .cardPadding = {10, 7},
        .cardBodyPadding = {0, 0},
        .cardRowSpacing = 6,
        .cardStroke = 0.22,
        .cardValueSize = 15,
        .cardNoteSize = 8,
        .cardGlowOpacity = 0.55,
        .cardGlowRadius = 4,
        .cardSegments = 26,
        .cardBarHeight = 4,
        .cardBarGap = 2,
        .cpuLabel = QStringLiteral("CPU LOAD"),
        .temperatureLabel = QStringLiteral("CPU TEMP"),
        .memoryLabel = QStringLiteral("MEM"),
        .diskLabel = QStringLiteral("DISK"),
        .cpuUnit = QString(),
        .temperatureUnit = QString(),
        .amountUnit = QString(),
        .powerLabel = QStringLiteral("PWR"),
        .powerUnit = QString(),
        .powerPadding = {10, 6},
        .powerSpacing = 10,
        .powerStroke = 0.25,
        .powerValueSize = 14,
        .powerGlowOpacity = 0.6,
        .valuesTrailing = false,
        .networkLabel = QStringLiteral("NET"),
        .networkPadding = {10, 7},
        .networkSpacing = 10,
        .ratesInline = true,
        .linkSize = 10,
        .vpnLabel = QStringLiteral("VPN"),
        .vpnPadding = 10,
        .vpnSpacing = 7,
        .vpnHeaderSpacing = 6,
        .vpnBodyPadding = {0, 0},
        .vpnBodySpacing = 7,
        .vpnStroke = 0.2,
        .vpnFrameFollowsLink = true,
        .vpnRule = true,
        .vpnDotMargin = 0,
        .vpnDotGlow = 3,
        .vpnDetailSize = 9,
        .linkedState = QStringLiteral("LINKED"),
        .resetLabel = QStringLiteral("清除"),
        .resetBold = false,
        .splitTotals = true,
        .flowText = QStringLiteral("TRAFFIC // OK"),
        .startLabel = QStringLiteral("开始扫描"),
        .scanKicker = QString(),
        .idleStatus = QStringLiteral("STANDBY"),
        .scanButtonPadding = 24,
        .footerButtonWidth = 32,
        .footerStroke = 0.3,
    };
}

} // namespace

// Gives null for designs that have no skinned panel, and callers rely on that as their test. A
// returned record is shared, constant and lives until the program ends, so it must not be deleted.
const SkinnedPanelRecord *skinnedPanelRecord(SkinStyle::PanelDesign design)
{
    // Both records are built on the first call, whichever design is asked for, and the language
    // makes that initialization safe across threads. Later calls only choose a pointer.
    static const SkinnedPanelRecord neon = neonRecord();
    static const SkinnedPanelRecord syncTerminal = syncTerminalRecord();
    switch (design) {
    case SkinStyle::NeonPanel:
        return &neon;
    case SkinStyle::SyncTerminalPanel:
        return &syncTerminal;
    // These designs are listed instead of caught by a default, so compilers can warn about a new
    // design that has not been placed.
    case SkinStyle::PlainPanel:
    case SkinStyle::ConsolePanel:
        break;
    }
    return nullptr;
}

// Both conditions are needed: a design with a record is still not shown under a panel style other
// than cards, and cards alone are not enough for a plain or console design.
bool showsSkinnedPanel(SkinStyle::PanelDesign design, PanelStyle style)
{
    return style == PanelStyle::cards && skinnedPanelRecord(design) != nullptr;
}

QColor SkinnedPanelLook::temperatureTint(int level) const
{
    // A level outside 0 to 3 takes the first tint, so -1 and 4 both give the dim colour. The limit
    // of 4 must match the number of tints in each record, which run in level order: level 2 is
    // orange in the sync terminal and yellow in the neon design.
    return temperatureTints[level >= 0 && level < 4 ? level : 0];
}

// Creates at most one object for each design and keeps it, so repeated calls return the same
// pointer and QML bindings see a stable object.
SkinnedPanelLook *SkinnedPanelLooks::look(SkinStyle::PanelDesign design)
{
    const SkinnedPanelRecord *record = skinnedPanelRecord(design);
    if (!record)
        return nullptr;
    // A reference to the member itself, so the assignment below stores the new object for later
    // calls. Whatever isn't neon uses the other slot, which is right only because designs without
    // a record have already returned. A third design with a record would need its own member and
    // its own branch here, or it would share the sync terminal's object.
    SkinnedPanelLook *&look = design == SkinStyle::NeonPanel ? m_neon : m_syncTerminal;
    if (!look) {
        look = new SkinnedPanelLook(*record, this);
        // Keeps the QML engine's garbage collector from deleting the object once scripts drop it,
        // which would leave the stored pointer dangling. Its lifetime is tied to this object,
        // passed as the parent.
        QQmlEngine::setObjectOwnership(look, QQmlEngine::CppOwnership);
    }
    return look;
}

// Text that names no panel style counts as cards, so an unknown setting still shows the skinned
// panel when the design has one. The visibility test comes first, so no look object is created for
// a panel that isn't going to be shown.
SkinnedPanelLook *SkinnedPanelLooks::shown(SkinStyle::PanelDesign design, const QString &panelStyle)
{
    const PanelStyle style = fromRawValue<PanelStyle>(panelStyle).value_or(PanelStyle::cards);
    return showsSkinnedPanel(design, style) ? look(design) : nullptr;
}
