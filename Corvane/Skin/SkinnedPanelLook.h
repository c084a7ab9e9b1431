#pragma once

#include "Models/MonitorEnums.h"
#include "Skin/SkinStyle.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Everything that differs between the skins' own drop-down panels (the neon and the
// sync-terminal designs under the cards style): palette, the sizes that leave the common
// scale, shapes, spacing and labels. One panel component draws either from its record.
// Paddings are points: x left and right, y top and bottom.
struct SkinnedPanelRecord
{
    // Names: the panel's objectName prefix, its metric cards' prefix, and the wording of
    // its figures and scan line ("cyberpunk" or "eva", as PanelKit reads them).
    QString name;
    QString cardName;
    QString wording;

    // Palette.
    QColor background;
    QColor panel;
    QColor text;
    QColor dim;
    QColor ok;
    QColor accent; // outlines, glow, footer symbols, kickers
    QColor label;  // section labels
    QColor alert;  // a low disk, a hot CPU
    QColor hazard; // hazard band and rules
    QColor cpuTint;
    QColor memoryTint;
    QColor diskTint;
    QColor powerTint;
    QColor downloadTint;
    QColor uploadTint;
    QColor uploadTotalTint;
    QColor linkTint;
    QColor interfaceColor;
    QColor networkFrameTint;
    QColor scanButtonFill;
    QColor titleBarColor;
    QColor scanLineColor;
    QColor bracketColor;
    QColor headerLineColor;
    QColor headerLineAlertColor;
    QColor headerNoteColor;
    QColor headerNoteAlertColor;
    // No reading, normal, warm, hot.
    QColor temperatureTints[4];

    // Backdrop and overlays.
    qreal gridStep;    // 0: no grid
    qreal glowCenterX; // share of the width, along the top edge
    qreal glowStartRadius;
    qreal glowEndRadius;
    qreal hazardBand; // height of the band along the top; 0: none
    bool hazardRules; // hazard rules around the network and VPN cards
    bool dashes;      // a dash strip above the quick scan
    qreal scanLineStep;
    bool outlined;
    qreal bracketInset;
    qreal bracketArm;

    // Layout.
    qreal contentTop;
    qreal columnSpacing;
    qreal sectionGap; // below the header, around the rules, above modules, scan and footer
    qreal cardGap;    // below cards, power and network
    qreal headerSpacing;
    qreal headerLineSpacing;
    bool baselineRows; // header and power texts on one baseline
    qreal strokeWidth;
    qreal cardCut;   // 0: plain rectangles
    qreal footerCut; // footer icon buttons, of the standard panel too
    qreal scanButtonCut;

    // Header.
    QString glyph;
    bool titleSlashes; // a separate "//" after the title (also in the VPN header)
    qreal titleSize;
    qreal titleGlowOpacity;
    qreal stateDotGlow; // glow radius of the header's state dot, 0 for none
    QString tag;
    qreal tagSize;
    QString state;
    QString alertState;
    bool headerShowsDiskLow;
    QString terminal;
    bool headerNoteBold;

    // Metric cards.
    bool cardTitleBar; // label and NOMINAL/ALERT on a dark bar above the figure
    QPointF cardPadding;
    QPointF cardBodyPadding;
    qreal cardRowSpacing;
    qreal cardStroke;
    qreal cardValueSize;
    qreal cardNoteSize;
    qreal cardGlowOpacity;
    qreal cardGlowRadius;
    int cardSegments;
    qreal cardBarHeight;
    qreal cardBarGap;
    QString cpuLabel;
    QString temperatureLabel;
    QString memoryLabel;
    QString diskLabel;
    QString cpuUnit;
    QString temperatureUnit;
    QString amountUnit;

    // Power.
    QString powerLabel;
    QString powerUnit;
    QPointF powerPadding;
    qreal powerSpacing;
    qreal powerStroke;
    qreal powerValueSize;
    qreal powerGlowOpacity;
    bool valuesTrailing; // the power figure at the trailing end

    // Network.
    QString networkLabel;
    QPointF networkPadding;
    qreal networkSpacing;
    bool ratesInline; // rates beside the label rather than on a row below
    qreal linkSize;

    // VPN.
    QString vpnLabel;
    qreal vpnPadding;
    qreal vpnSpacing;
    qreal vpnHeaderSpacing;
    QPointF vpnBodyPadding;
    qreal vpnBodySpacing;
    qreal vpnStroke;
    bool vpnFrameFollowsLink; // outlined in the link state's colour
    bool vpnRule;             // a rule under the VPN header
    qreal vpnDotMargin;
    qreal vpnDotGlow; // glow radius of the VPN dot while linked, 0 for none
    qreal vpnDetailSize;
    QString linkedState;
    QString resetLabel; // looked up as a text
    bool resetBold;
    bool splitTotals; // arrows apart from the amounts, the amounts in the text colour
    QString flowText;

    // Quick scan and footer.
    QString startLabel; // looked up as a text
    QString scanKicker;
    QString idleStatus; // without a scan model
    qreal scanButtonPadding;
    qreal footerButtonWidth;
    qreal footerStroke;
};

// The record for a panel design; null for the designs without a panel of their own.
const SkinnedPanelRecord *skinnedPanelRecord(SkinStyle::PanelDesign design);
// The design's own panel shows under the cards style only.
bool showsSkinnedPanel(SkinStyle::PanelDesign design, PanelStyle style);

// A record as QML sees it: `look.accent`, `look.cardValueSize`, …
class SkinnedPanelLook : public QObject, public SkinnedPanelRecord
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through SkinnedPanelLooks")

    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString cardName MEMBER cardName CONSTANT)
    Q_PROPERTY(QString wording MEMBER wording CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor panel MEMBER panel CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor dim MEMBER dim CONSTANT)
    Q_PROPERTY(QColor ok MEMBER ok CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor label MEMBER label CONSTANT)
    Q_PROPERTY(QColor alert MEMBER alert CONSTANT)
    Q_PROPERTY(QColor hazard MEMBER hazard CONSTANT)
    Q_PROPERTY(QColor cpuTint MEMBER cpuTint CONSTANT)
    Q_PROPERTY(QColor memoryTint MEMBER memoryTint CONSTANT)
    Q_PROPERTY(QColor diskTint MEMBER diskTint CONSTANT)
    Q_PROPERTY(QColor powerTint MEMBER powerTint CONSTANT)
    Q_PROPERTY(QColor downloadTint MEMBER downloadTint CONSTANT)
    Q_PROPERTY(QColor uploadTint MEMBER uploadTint CONSTANT)
    Q_PROPERTY(QColor uploadTotalTint MEMBER uploadTotalTint CONSTANT)
    Q_PROPERTY(QColor linkTint MEMBER linkTint CONSTANT)
    Q_PROPERTY(QColor interfaceColor MEMBER interfaceColor CONSTANT)
    Q_PROPERTY(QColor networkFrameTint MEMBER networkFrameTint CONSTANT)
    Q_PROPERTY(QColor scanButtonFill MEMBER scanButtonFill CONSTANT)
    Q_PROPERTY(QColor titleBarColor MEMBER titleBarColor CONSTANT)
    Q_PROPERTY(QColor scanLineColor MEMBER scanLineColor CONSTANT)
    Q_PROPERTY(QColor bracketColor MEMBER bracketColor CONSTANT)
    Q_PROPERTY(QColor headerLineColor MEMBER headerLineColor CONSTANT)
    Q_PROPERTY(QColor headerLineAlertColor MEMBER headerLineAlertColor CONSTANT)
    Q_PROPERTY(QColor headerNoteColor MEMBER headerNoteColor CONSTANT)
    Q_PROPERTY(QColor headerNoteAlertColor MEMBER headerNoteAlertColor CONSTANT)
    Q_PROPERTY(qreal gridStep MEMBER gridStep CONSTANT)
    Q_PROPERTY(qreal glowCenterX MEMBER glowCenterX CONSTANT)
    Q_PROPERTY(qreal glowStartRadius MEMBER glowStartRadius CONSTANT)
    Q_PROPERTY(qreal glowEndRadius MEMBER glowEndRadius CONSTANT)
    Q_PROPERTY(qreal hazardBand MEMBER hazardBand CONSTANT)
    Q_PROPERTY(bool hazardRules MEMBER hazardRules CONSTANT)
    Q_PROPERTY(bool dashes MEMBER dashes CONSTANT)
    Q_PROPERTY(qreal scanLineStep MEMBER scanLineStep CONSTANT)
    Q_PROPERTY(bool outlined MEMBER outlined CONSTANT)
    Q_PROPERTY(qreal bracketInset MEMBER bracketInset CONSTANT)
    Q_PROPERTY(qreal bracketArm MEMBER bracketArm CONSTANT)
    Q_PROPERTY(qreal contentTop MEMBER contentTop CONSTANT)
    Q_PROPERTY(qreal columnSpacing MEMBER columnSpacing CONSTANT)
    Q_PROPERTY(qreal sectionGap MEMBER sectionGap CONSTANT)
    Q_PROPERTY(qreal cardGap MEMBER cardGap CONSTANT)
    Q_PROPERTY(qreal headerSpacing MEMBER headerSpacing CONSTANT)
    Q_PROPERTY(qreal headerLineSpacing MEMBER headerLineSpacing CONSTANT)
    Q_PROPERTY(bool baselineRows MEMBER baselineRows CONSTANT)
    Q_PROPERTY(qreal strokeWidth MEMBER strokeWidth CONSTANT)
    Q_PROPERTY(qreal cardCut MEMBER cardCut CONSTANT)
    Q_PROPERTY(qreal footerCut MEMBER footerCut CONSTANT)
    Q_PROPERTY(qreal scanButtonCut MEMBER scanButtonCut CONSTANT)
    Q_PROPERTY(QString glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(bool titleSlashes MEMBER titleSlashes CONSTANT)
    Q_PROPERTY(qreal titleSize MEMBER titleSize CONSTANT)
    Q_PROPERTY(qreal titleGlowOpacity MEMBER titleGlowOpacity CONSTANT)
    Q_PROPERTY(qreal stateDotGlow MEMBER stateDotGlow CONSTANT)
    Q_PROPERTY(QString tag MEMBER tag CONSTANT)
    Q_PROPERTY(qreal tagSize MEMBER tagSize CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT)
    Q_PROPERTY(QString alertState MEMBER alertState CONSTANT)
    Q_PROPERTY(bool headerShowsDiskLow MEMBER headerShowsDiskLow CONSTANT)
    Q_PROPERTY(QString terminal MEMBER terminal CONSTANT)
    Q_PROPERTY(bool headerNoteBold MEMBER headerNoteBold CONSTANT)
    Q_PROPERTY(bool cardTitleBar MEMBER cardTitleBar CONSTANT)
    Q_PROPERTY(QPointF cardPadding MEMBER cardPadding CONSTANT)
    Q_PROPERTY(QPointF cardBodyPadding MEMBER cardBodyPadding CONSTANT)
    Q_PROPERTY(qreal cardRowSpacing MEMBER cardRowSpacing CONSTANT)
    Q_PROPERTY(qreal cardStroke MEMBER cardStroke CONSTANT)
    Q_PROPERTY(qreal cardValueSize MEMBER cardValueSize CONSTANT)
    Q_PROPERTY(qreal cardNoteSize MEMBER cardNoteSize CONSTANT)
    Q_PROPERTY(qreal cardGlowOpacity MEMBER cardGlowOpacity CONSTANT)
    Q_PROPERTY(qreal cardGlowRadius MEMBER cardGlowRadius CONSTANT)
    Q_PROPERTY(int cardSegments MEMBER cardSegments CONSTANT)
    Q_PROPERTY(qreal cardBarHeight MEMBER cardBarHeight CONSTANT)
    Q_PROPERTY(qreal cardBarGap MEMBER cardBarGap CONSTANT)
    Q_PROPERTY(QString cpuLabel MEMBER cpuLabel CONSTANT)
    Q_PROPERTY(QString temperatureLabel MEMBER temperatureLabel CONSTANT)
    Q_PROPERTY(QString memoryLabel MEMBER memoryLabel CONSTANT)
    Q_PROPERTY(QString diskLabel MEMBER diskLabel CONSTANT)
    Q_PROPERTY(QString cpuUnit MEMBER cpuUnit CONSTANT)
    Q_PROPERTY(QString temperatureUnit MEMBER temperatureUnit CONSTANT)
    Q_PROPERTY(QString amountUnit MEMBER amountUnit CONSTANT)
    Q_PROPERTY(QString powerLabel MEMBER powerLabel CONSTANT)
    Q_PROPERTY(QString powerUnit MEMBER powerUnit CONSTANT)
    Q_PROPERTY(QPointF powerPadding MEMBER powerPadding CONSTANT)
    Q_PROPERTY(qreal powerSpacing MEMBER powerSpacing CONSTANT)
    Q_PROPERTY(qreal powerStroke MEMBER powerStroke CONSTANT)
    Q_PROPERTY(qreal powerValueSize MEMBER powerValueSize CONSTANT)
    Q_PROPERTY(qreal powerGlowOpacity MEMBER powerGlowOpacity CONSTANT)
    Q_PROPERTY(bool valuesTrailing MEMBER valuesTrailing CONSTANT)
    Q_PROPERTY(QString networkLabel MEMBER networkLabel CONSTANT)
    Q_PROPERTY(QPointF networkPadding MEMBER networkPadding CONSTANT)
    Q_PROPERTY(qreal networkSpacing MEMBER networkSpacing CONSTANT)
    Q_PROPERTY(bool ratesInline MEMBER ratesInline CONSTANT)
    Q_PROPERTY(qreal linkSize MEMBER linkSize CONSTANT)
    Q_PROPERTY(QString vpnLabel MEMBER vpnLabel CONSTANT)
    Q_PROPERTY(qreal vpnPadding MEMBER vpnPadding CONSTANT)
    Q_PROPERTY(qreal vpnSpacing MEMBER vpnSpacing CONSTANT)
    Q_PROPERTY(qreal vpnHeaderSpacing MEMBER vpnHeaderSpacing CONSTANT)
    Q_PROPERTY(QPointF vpnBodyPadding MEMBER vpnBodyPadding CONSTANT)
    Q_PROPERTY(qreal vpnBodySpacing MEMBER vpnBodySpacing CONSTANT)
    Q_PROPERTY(qreal vpnStroke MEMBER vpnStroke CONSTANT)
    Q_PROPERTY(bool vpnFrameFollowsLink MEMBER vpnFrameFollowsLink CONSTANT)
    Q_PROPERTY(bool vpnRule MEMBER vpnRule CONSTANT)
    Q_PROPERTY(qreal vpnDotMargin MEMBER vpnDotMargin CONSTANT)
    Q_PROPERTY(qreal vpnDotGlow MEMBER vpnDotGlow CONSTANT)
    Q_PROPERTY(qreal vpnDetailSize MEMBER vpnDetailSize CONSTANT)
    Q_PROPERTY(QString linkedState MEMBER linkedState CONSTANT)
    Q_PROPERTY(QString resetLabel MEMBER resetLabel CONSTANT)
    Q_PROPERTY(bool resetBold MEMBER resetBold CONSTANT)
    Q_PROPERTY(bool splitTotals MEMBER splitTotals CONSTANT)
    Q_PROPERTY(QString flowText MEMBER flowText CONSTANT)
    Q_PROPERTY(QString startLabel MEMBER startLabel CONSTANT)
    Q_PROPERTY(QString scanKicker MEMBER scanKicker CONSTANT)
    Q_PROPERTY(QString idleStatus MEMBER idleStatus CONSTANT)
    Q_PROPERTY(qreal scanButtonPadding MEMBER scanButtonPadding CONSTANT)
    Q_PROPERTY(qreal footerButtonWidth MEMBER footerButtonWidth CONSTANT)
    Q_PROPERTY(qreal footerStroke MEMBER footerStroke CONSTANT)

public:
    SkinnedPanelLook(const SkinnedPanelRecord &record, QObject *parent)
        : QObject(parent), SkinnedPanelRecord(record) { }

    // level: PanelKit.temperatureLevel (0 no reading … 3 hot); anything else reads as none.
    Q_INVOKABLE QColor temperatureTint(int level) const;
};

// `SkinnedPanelLooks.shown(Skin.style.panelDesign, settings.panelStyle)`: the look of the
// panel to show, or null for the standard panel.
class SkinnedPanelLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The design's look whatever the style; null without one.
    Q_INVOKABLE SkinnedPanelLook *look(SkinStyle::PanelDesign design);
    Q_INVOKABLE SkinnedPanelLook *shown(SkinStyle::PanelDesign design, const QString &panelStyle);

private:
    SkinnedPanelLook *m_neon = nullptr;
    SkinnedPanelLook *m_syncTerminal = nullptr;
};
