#pragma once

#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The colour set of the overview kit for one skin and colour scheme. A page builds it from
// the skin in force and hands it to each kit component:
//
//   OverviewTheme { id: theme; skin: Skin.skin; colorScheme: Skin.colorScheme }
//   OverviewPanel { theme: theme; hero: true; … }
//
// Classic answers the desktop's adaptive colours, so they follow the scheme and the
// system accent without a new theme.
class OverviewTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY changed)
    // "light" or "dark".
    Q_PROPERTY(QString colorScheme READ colorScheme WRITE setColorScheme NOTIFY changed)
    Q_PROPERTY(bool isClassic READ isClassic NOTIFY changed)
    Q_PROPERTY(bool isMechanical READ isMechanical NOTIFY changed)
    // The record of the skin; writing it sets the skin (OverviewTheme { style: Skin.style }).
    Q_PROPERTY(SkinStyle *style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor panelBackground READ panelBackground NOTIFY changed)
    Q_PROPERTY(QColor line READ line NOTIFY changed)
    Q_PROPERTY(QColor signal READ signal NOTIFY changed)

public:
    explicit OverviewTheme(QObject *parent = nullptr);
    OverviewTheme(AppSkin skin, bool dark, QObject *parent = nullptr);

    AppSkin appSkin() const { return m_skin; }
    QString skin() const { return rawValue(m_skin); }
    void setSkin(const QString &skin);
    QString colorScheme() const { return m_dark ? QStringLiteral("dark") : QStringLiteral("light"); }
    void setColorScheme(const QString &scheme);
    bool dark() const { return m_dark; }
    bool isClassic() const { return m_skin == AppSkin::classic; }
    bool isMechanical() const { return ::isMechanical(m_skin); }
    SkinStyle *style() const { return SkinStyle::shared(m_skin); }
    void setStyle(SkinStyle *style);

    QColor accent() const { return token(&SkinPaletteRecord::overviewAccent); }
    QColor primaryText() const { return token(&SkinPaletteRecord::overviewPrimaryText); }
    QColor secondaryText() const { return token(&SkinPaletteRecord::overviewSecondaryText); }
    QColor panelBackground() const { return token(&SkinPaletteRecord::overviewPanel); }
    QColor line() const { return token(&SkinPaletteRecord::overviewLine); }
    QColor signal() const { return token(&SkinPaletteRecord::overviewSignal); }

    // The colour of a junk category (by raw value) in this theme's scheme; gray for an
    // unknown one.
    Q_INVOKABLE QColor categoryTint(const QString &category) const;

signals:
    void changed();

private:
    QColor token(SkinColor SkinPaletteRecord::*member) const;
    void follow();

    AppSkin m_skin = AppSkin::classic;
    bool m_dark = false;
    QPointer<SkinPalette> m_palette;
};

// The ten fixed colours of the cyberpunk and eva overview, for QML.
class OverviewPaletteColors : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(OverviewPalette)
    QML_SINGLETON

    Q_PROPERTY(QColor cyberpunkPink READ cyberpunkPink CONSTANT)
    Q_PROPERTY(QColor cyberpunkYellow READ cyberpunkYellow CONSTANT)
    Q_PROPERTY(QColor cyberpunkCyan READ cyberpunkCyan CONSTANT)
    Q_PROPERTY(QColor cyberpunkBackground READ cyberpunkBackground CONSTANT)
    Q_PROPERTY(QColor cyberpunkPanel READ cyberpunkPanel CONSTANT)
    Q_PROPERTY(QColor evaOrange READ evaOrange CONSTANT)
    Q_PROPERTY(QColor evaGreen READ evaGreen CONSTANT)
    Q_PROPERTY(QColor evaRed READ evaRed CONSTANT)
    Q_PROPERTY(QColor evaBackground READ evaBackground CONSTANT)
    Q_PROPERTY(QColor evaPanel READ evaPanel CONSTANT)

public:
    using QObject::QObject;

    static QColor color(const SkinColor &color);
    QColor cyberpunkPink() const { return color(OverviewPalette::cyberpunkPink()); }
    QColor cyberpunkYellow() const { return color(OverviewPalette::cyberpunkYellow()); }
    QColor cyberpunkCyan() const { return color(OverviewPalette::cyberpunkCyan()); }
    QColor cyberpunkBackground() const { return color(OverviewPalette::cyberpunkBackground()); }
    QColor cyberpunkPanel() const { return color(OverviewPalette::cyberpunkPanel()); }
    QColor evaOrange() const { return color(OverviewPalette::evaOrange()); }
    QColor evaGreen() const { return color(OverviewPalette::evaGreen()); }
    QColor evaRed() const { return color(OverviewPalette::evaRed()); }
    QColor evaBackground() const { return color(OverviewPalette::evaBackground()); }
    QColor evaPanel() const { return color(OverviewPalette::evaPanel()); }
};
