#pragma once

#include "Models/AppSkin.h"
#include "Models/JunkItem.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>

// The standard named colours of the desktop look; the same under every skin, with a light
// and a dark shade.
enum class NamedColor { blue, teal, purple, gray, orange, red, pink, indigo, cyan, green };

QColor namedColor(NamedColor color, bool dark);
NamedColor categoryTint(JunkCategory category);
NamedColor riskColor(Risk risk);

// One palette entry: a fixed sRGB colour, or a colour of the desktop (accent, window
// background, a named colour), each at an opacity. Unset marks a forgotten entry.
struct SkinColor
{
    enum class Source { unset, fixed, systemAccent, systemWindow, named };

    Source source = Source::unset;
    QColor rgb;
    NamedColor named = NamedColor::blue;
    qreal opacity = 1.0;

    static SkinColor srgb(double r, double g, double b, double opacity = 1.0);
    static SkinColor clear();
    static SkinColor accent(double opacity = 1.0);
    static SkinColor window();
    static SkinColor standard(NamedColor color, double opacity = 1.0);
};

// The desktop colours a palette entry may refer to, resolved for one scheme.
struct SystemColors
{
    QColor accent;
    QColor window;
    bool dark = false;
};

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
};

struct SkinColorToken
{
    const char *name;
    SkinColor SkinPaletteRecord::*member;
};

// Every entry of the record by its token name, in declaration order.
const std::array<SkinColorToken, 11> &skinColorTokens();

const SkinPaletteRecord &paletteRecord(AppSkin skin);

// The page background for a scheme: the light page colour in light, the window background
// in dark (they differ only for classic).
QColor pageBackground(AppSkin skin, const SystemColors &system);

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
    Q_PROPERTY(QColor gradientTop READ gradientTop NOTIFY changed)
    Q_PROPERTY(QColor gradientBottom READ gradientBottom NOTIFY changed)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor panelBackground READ panelBackground NOTIFY changed)
    Q_PROPERTY(QColor glow READ glow NOTIFY changed)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY changed)
    Q_PROPERTY(QColor progressWarning READ progressWarning NOTIFY changed)
    Q_PROPERTY(QColor cardFitting READ cardFitting NOTIFY changed)
    Q_PROPERTY(QColor ultraThinMaterial READ ultraThinMaterial CONSTANT)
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

public:
    SkinPalette(AppSkin skin, bool dark, QObject *parent = nullptr);

    AppSkin skin() const { return m_skin; }
    QString skinName() const { return rawValue(m_skin); }
    bool dark() const { return m_dark; }

    QColor accent() const { return token(&SkinPaletteRecord::accent); }
    QColor secondaryAccent() const { return token(&SkinPaletteRecord::secondaryAccent); }
    QColor gradientTop() const { return token(&SkinPaletteRecord::gradientTop); }
    QColor gradientBottom() const { return token(&SkinPaletteRecord::gradientBottom); }
    QColor windowBackground() const { return token(&SkinPaletteRecord::windowBackground); }
    QColor pageBackground() const;
    QColor panelBackground() const { return token(&SkinPaletteRecord::panelBackground); }
    QColor glow() const { return token(&SkinPaletteRecord::glow); }
    QColor onAccent() const { return token(&SkinPaletteRecord::onAccent); }
    QColor progressWarning() const { return token(&SkinPaletteRecord::progressWarning); }
    QColor cardFitting() const { return token(&SkinPaletteRecord::cardFitting); }
    // Translucent materials; no blur of what lies behind.
    QColor ultraThinMaterial() const;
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

    // A palette entry by its token name; invalid for an unknown name.
    Q_INVOKABLE QColor color(const QString &token) const;
    // Colour of a junk category or risk level by raw value; gray for an unknown one.
    Q_INVOKABLE QColor categoryTint(const QString &category) const;
    Q_INVOKABLE QColor riskColor(const QString &risk) const;

    SystemColors systemColors() const;

    // The shared palette object of a skin and scheme, owned by the application.
    static SkinPalette *shared(AppSkin skin, bool dark);

signals:
    void changed();

private:
    QColor token(SkinColor SkinPaletteRecord::*member) const;

    AppSkin m_skin;
    bool m_dark;
};
