#pragma once

#include "Models/AppSkin.h"
#include "Models/JunkItem.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>

// The standard named colours of the desktop look; the same under every skin, with a light
// and a dark shade.
enum class NamedColor { blue, teal, purple, gray, orange, red, pink, indigo, cyan, green, yellow };

QColor namedColor(NamedColor color, bool dark);
NamedColor categoryTint(JunkCategory category);
NamedColor riskColor(Risk risk);

// One palette entry: a fixed sRGB colour, or a colour of the desktop (accent, window
// background, a named colour), each at an opacity. Unset marks a forgotten entry.
struct SkinColor
{
    // systemLabel, systemSecondaryLabel and systemControl are the desktop's primary and
    // secondary text and control background; adaptive is one fixed colour per scheme.
    enum class Source {
        unset,
        fixed,
        systemAccent,
        systemWindow,
        named,
        systemLabel,
        systemSecondaryLabel,
        systemControl,
        adaptive
    };

    Source source = Source::unset;
    QColor rgb;
    QColor rgbDark; // adaptive only
    NamedColor named = NamedColor::blue;
    qreal opacity = 1.0;

    static SkinColor srgb(double r, double g, double b, double opacity = 1.0);
    static SkinColor clear();
    static SkinColor accent(double opacity = 1.0);
    static SkinColor window();
    static SkinColor standard(NamedColor color, double opacity = 1.0);
    static SkinColor label(double opacity = 1.0);
    static SkinColor secondaryLabel(double opacity = 1.0);
    static SkinColor control();
    static SkinColor adaptive(const QColor &light, const QColor &dark);
    // The same colour with its opacity multiplied by `factor`.
    SkinColor at(double factor) const;
};

// The desktop colours a palette entry may refer to, resolved for one scheme.
struct SystemColors
{
    QColor accent;
    QColor window;
    bool dark = false;
    QColor control = QColor(); // control background; a neutral one when unset
};

// The desktop's primary and secondary text colours in a scheme.
QColor systemLabelColor(bool dark);
QColor systemSecondaryLabelColor(bool dark);

// Ten fixed colours of the cyberpunk and eva overview, each made once on first use.
namespace OverviewPalette {
const SkinColor &cyberpunkPink();
const SkinColor &cyberpunkYellow();
const SkinColor &cyberpunkCyan();
const SkinColor &cyberpunkBackground();
const SkinColor &cyberpunkPanel();
const SkinColor &evaOrange();
const SkinColor &evaGreen();
const SkinColor &evaRed();
const SkinColor &evaBackground();
const SkinColor &evaPanel();
} // namespace OverviewPalette

QColor resolve(const SkinColor &color, const SystemColors &system);

// One record per skin; every skin fills every entry.
struct SkinPaletteRecord
{
    SkinColor accent;              // main signal colour
    SkinColor secondaryAccent;     // warnings and secondary highlights
    SkinColor gradientTop;         // surface gradient, first stop
    SkinColor gradientBottom;      // surface gradient, second stop
    SkinColor windowBackground;    // page and window background
    SkinColor lightPageBackground; // page background in the light scheme
    SkinColor panelBackground;     // cards, panels, secondary buttons
    SkinColor glow;                // soft glows and rims
    SkinColor onAccent;            // text on an accent fill
    SkinColor progressWarning;     // warning tone of progress bars
    SkinColor cardFitting;         // rivets and screws on card corners
    SkinColor criticalAlert;       // a reading past its limit (the nearly full startup disk)

    // The skinned segmented control: track and chosen-segment gradients (top, bottom),
    // chosen outline, chosen text and the selection marker.
    SkinColor segmentTrackTop;
    SkinColor segmentTrackBottom;
    SkinColor segmentSelectedTop;
    SkinColor segmentSelectedBottom;
    SkinColor segmentSelectedStroke;
    SkinColor segmentSelectedText;
    SkinColor segmentMarker;

    // The overview kit's colours (OverviewTheme): its own accent, texts, panel fill,
    // divider lines and second emphasis colour.
    SkinColor overviewAccent;
    SkinColor overviewPrimaryText;
    SkinColor overviewSecondaryText;
    SkinColor overviewPanel;
    SkinColor overviewLine;
    SkinColor overviewSignal;
};

struct SkinColorToken
{
    const char *name;
    SkinColor SkinPaletteRecord::*member;
};

// Every entry of the record by its token name, in declaration order.
const std::array<SkinColorToken, 25> &skinColorTokens();

const SkinPaletteRecord &paletteRecord(AppSkin skin);

// The page background for a scheme: the light page colour in light, the window background
// in dark (they differ only for classic).
QColor pageBackground(AppSkin skin, const SystemColors &system);

// Fixed colours that are the same in every skin and scheme, as QML sees them
// (Skin.palette.fixed): plain black and white to fade, the overviews' metals, the
// miniatures' mark and the onboarding's own colours.
class SkinFixedColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.palette.fixed")

    Q_PROPERTY(QColor black MEMBER m_black CONSTANT)
    Q_PROPERTY(QColor white MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor plateTop MEMBER m_plateTop CONSTANT)
    Q_PROPERTY(QColor plateBottom MEMBER m_plateBottom CONSTANT)
    Q_PROPERTY(QColor brass MEMBER m_brass CONSTANT)
    Q_PROPERTY(QColor gold MEMBER m_gold CONSTANT)
    Q_PROPERTY(QColor miniaturePink MEMBER m_miniaturePink CONSTANT)
    Q_PROPERTY(QColor onboardingDeep MEMBER m_onboardingDeep CONSTANT)
    Q_PROPERTY(QColor onboardingBlue MEMBER m_onboardingBlue CONSTANT)
    Q_PROPERTY(QColor onboardingTeal MEMBER m_onboardingTeal CONSTANT)
    Q_PROPERTY(QColor onboardingAccent MEMBER m_onboardingAccent CONSTANT)
    Q_PROPERTY(QColor onboardingSky MEMBER m_onboardingSky CONSTANT)
    Q_PROPERTY(QColor onboardingGreen MEMBER m_onboardingGreen CONSTANT)
    Q_PROPERTY(QColor onboardingOrange MEMBER m_onboardingOrange CONSTANT)
    Q_PROPERTY(QColor onboardingMist MEMBER m_onboardingMist CONSTANT)
    Q_PROPERTY(QColor onboardingFrost MEMBER m_onboardingFrost CONSTANT)
    Q_PROPERTY(QColor onboardingNightTop MEMBER m_onboardingNightTop CONSTANT)
    Q_PROPERTY(QColor onboardingNightBottom MEMBER m_onboardingNightBottom CONSTANT)
    Q_PROPERTY(QColor onboardingDayTop MEMBER m_onboardingDayTop CONSTANT)
    Q_PROPERTY(QColor onboardingDayBottom MEMBER m_onboardingDayBottom CONSTANT)

public:
    using QObject::QObject;

private:
    QColor m_black = QColor::fromRgbF(0, 0, 0); // shadows, scrims and dark ink, faded as needed
    QColor m_white = QColor::fromRgbF(1, 1, 1); // highlights and light ink on coloured grounds, faded as needed
    QColor m_plateTop = QColor::fromRgbF(0.10f, 0.12f, 0.14f);     // the dark plate behind the resonance overview, top
    QColor m_plateBottom = QColor::fromRgbF(0.05f, 0.06f, 0.07f);  // and bottom
    QColor m_brass = QColor::fromRgbF(0.63f, 0.54f, 0.35f);        // the brass overview's watermark
    QColor m_gold = QColor::fromRgbF(0.84f, 0.76f, 0.54f);         // the resonance overview's gold rule
    QColor m_miniaturePink = QColor::fromRgbF(1.0f, 0.12f, 0.55f); // the neon mark of the skin miniatures
    QColor m_onboardingDeep = QColor::fromRgbF(0.035f, 0.20f, 0.46f);  // the welcome mark's gradient: deep blue
    QColor m_onboardingBlue = QColor::fromRgbF(0.06f, 0.45f, 0.82f);   // middle blue
    QColor m_onboardingTeal = QColor::fromRgbF(0.10f, 0.66f, 0.78f);   // and teal
    QColor m_onboardingAccent = QColor::fromRgbF(0.10f, 0.44f, 0.92f); // the onboarding's accent
    QColor m_onboardingSky = QColor::fromRgbF(0.26f, 0.70f, 0.98f);    // its second blue
    QColor m_onboardingGreen = QColor::fromRgbF(0.12f, 0.62f, 0.40f);  // its green
    QColor m_onboardingOrange = QColor::fromRgbF(0.93f, 0.48f, 0.10f); // its orange (permission notes)
    QColor m_onboardingMist = QColor::fromRgbF(0.94f, 0.97f, 1.0f);    // light fill of the scan step's figure card
    QColor m_onboardingFrost = QColor::fromRgbF(0.96f, 0.98f, 1.0f);   // light fill of the permission step's card
    QColor m_onboardingNightTop =
        QColor::fromRgbF(0.04f, 0.08f, 0.14f); // the onboarding background in the dark scheme, top
    QColor m_onboardingNightBottom = QColor::fromRgbF(0.06f, 0.12f, 0.20f); // and bottom
    QColor m_onboardingDayTop = QColor::fromRgbF(0.95f, 0.97f, 1.0f);       // in the light scheme, top
    QColor m_onboardingDayBottom = QColor::fromRgbF(0.89f, 0.94f, 1.0f);    // and bottom
};

// The resolved palette of one skin in one scheme, as QML sees it (Skin.palette).
class SkinPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through Skin.palette")

    Q_PROPERTY(QString skin READ skinName CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor secondaryAccent READ secondaryAccent NOTIFY changed)
    // The about window's glows: the product colours under classic, the accents elsewhere.
    Q_PROPERTY(QColor brand READ brand NOTIFY changed)
    Q_PROPERTY(QColor secondaryBrand READ secondaryBrand NOTIFY changed)
    Q_PROPERTY(QColor gradientTop READ gradientTop NOTIFY changed)
    Q_PROPERTY(QColor gradientBottom READ gradientBottom NOTIFY changed)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor panelBackground READ panelBackground NOTIFY changed)
    Q_PROPERTY(QColor glow READ glow NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(QColor progressWarning READ progressWarning NOTIFY changed)
    Q_PROPERTY(QColor criticalAlert READ criticalAlert NOTIFY changed)
    Q_PROPERTY(QColor cardFitting READ cardFitting NOTIFY changed)
    Q_PROPERTY(QColor segmentTrackTop READ segmentTrackTop NOTIFY changed)
    Q_PROPERTY(QColor segmentTrackBottom READ segmentTrackBottom NOTIFY changed)
    Q_PROPERTY(QColor segmentSelectedTop READ segmentSelectedTop NOTIFY changed)
    Q_PROPERTY(QColor segmentSelectedBottom READ segmentSelectedBottom NOTIFY changed)
    Q_PROPERTY(QColor segmentSelectedStroke READ segmentSelectedStroke NOTIFY changed)
    Q_PROPERTY(QColor segmentSelectedText READ segmentSelectedText NOTIFY changed)
    Q_PROPERTY(QColor segmentMarker READ segmentMarker NOTIFY changed)
    Q_PROPERTY(QColor ultraThinMaterial READ ultraThinMaterial CONSTANT)
    Q_PROPERTY(QColor thinMaterial READ thinMaterial CONSTANT)
    Q_PROPERTY(QColor regularMaterial READ regularMaterial CONSTANT)
    Q_PROPERTY(QColor label READ label CONSTANT)
    Q_PROPERTY(QColor secondaryLabel READ secondaryLabel CONSTANT)
    Q_PROPERTY(QColor tertiaryLabel READ tertiaryLabel CONSTANT)
    Q_PROPERTY(QColor separator READ separator CONSTANT)
    Q_PROPERTY(QColor controlBackground READ controlBackground NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor teal READ teal CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor gray READ gray CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    Q_PROPERTY(QColor cyan READ cyan CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    // The desktop's own accent colour, whatever the skin (the scanning dot of the sidebar).
    Q_PROPERTY(QColor desktopAccent READ desktopAccent NOTIFY changed)
    Q_PROPERTY(SkinFixedColors *fixed READ fixed CONSTANT)

public:
    SkinPalette(AppSkin skin, bool dark, QObject *parent = nullptr);

    AppSkin skin() const { return m_skin; }
    QString skinName() const { return rawValue(m_skin); }
    bool dark() const { return m_dark; }

    QColor accent() const { return token(&SkinPaletteRecord::accent); }
    QColor secondaryAccent() const { return token(&SkinPaletteRecord::secondaryAccent); }
    QColor brand() const;
    QColor secondaryBrand() const;
    QColor gradientTop() const { return token(&SkinPaletteRecord::gradientTop); }
    QColor gradientBottom() const { return token(&SkinPaletteRecord::gradientBottom); }
    QColor windowBackground() const { return token(&SkinPaletteRecord::windowBackground); }
    QColor pageBackground() const;
    QColor panelBackground() const { return token(&SkinPaletteRecord::panelBackground); }
    QColor glow() const { return token(&SkinPaletteRecord::glow); }
    QColor onAccent() const { return token(&SkinPaletteRecord::onAccent); }
    QColor progressWarning() const { return token(&SkinPaletteRecord::progressWarning); }
    QColor criticalAlert() const { return token(&SkinPaletteRecord::criticalAlert); }
    QColor cardFitting() const { return token(&SkinPaletteRecord::cardFitting); }
    QColor segmentTrackTop() const { return token(&SkinPaletteRecord::segmentTrackTop); }
    QColor segmentTrackBottom() const { return token(&SkinPaletteRecord::segmentTrackBottom); }
    QColor segmentSelectedTop() const { return token(&SkinPaletteRecord::segmentSelectedTop); }
    QColor segmentSelectedBottom() const { return token(&SkinPaletteRecord::segmentSelectedBottom); }
    QColor segmentSelectedStroke() const { return token(&SkinPaletteRecord::segmentSelectedStroke); }
    QColor segmentSelectedText() const { return token(&SkinPaletteRecord::segmentSelectedText); }
    QColor segmentMarker() const { return token(&SkinPaletteRecord::segmentMarker); }
    // Translucent materials; no blur of what lies behind.
    QColor ultraThinMaterial() const;
    QColor thinMaterial() const;
    QColor regularMaterial() const;

    QColor label() const;
    QColor secondaryLabel() const;
    QColor tertiaryLabel() const;
    QColor separator() const;
    QColor controlBackground() const;
    QColor blue() const { return namedColor(NamedColor::blue, m_dark); }
    QColor teal() const { return namedColor(NamedColor::teal, m_dark); }
    QColor purple() const { return namedColor(NamedColor::purple, m_dark); }
    QColor gray() const { return namedColor(NamedColor::gray, m_dark); }
    QColor orange() const { return namedColor(NamedColor::orange, m_dark); }
    QColor red() const { return namedColor(NamedColor::red, m_dark); }
    QColor pink() const { return namedColor(NamedColor::pink, m_dark); }
    QColor indigo() const { return namedColor(NamedColor::indigo, m_dark); }
    QColor cyan() const { return namedColor(NamedColor::cyan, m_dark); }
    QColor green() const { return namedColor(NamedColor::green, m_dark); }
    QColor yellow() const { return namedColor(NamedColor::yellow, m_dark); }
    QColor desktopAccent() const;
    SkinFixedColors *fixed() const;

    // A palette entry by its token name; invalid for an unknown name.
    Q_INVOKABLE QColor color(const QString &token) const;
    // Colour of a junk category or risk level by raw value; gray for an unknown one.
    Q_INVOKABLE QColor categoryTint(const QString &category) const;
    Q_INVOKABLE QColor riskColor(const QString &risk) const;

    SystemColors systemColors() const;
    QColor token(SkinColor SkinPaletteRecord::*member) const;

    // The shared palette object of a skin and scheme, owned by the application.
    static SkinPalette *shared(AppSkin skin, bool dark);

signals:
    void changed();

private:
    AppSkin m_skin;
    bool m_dark;
};
