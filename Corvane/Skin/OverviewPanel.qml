pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Corvane

// A block of overview content framed as a panel of the theme's skin, around `contentItem`;
// `hero` dresses a page's main panel (a pink stroke and side bar, an orange top bar and "01",
// a hazard strip, screws…). Under classic the frosted card, hero or not.
//
//   OverviewPanel { theme: overviewTheme; hero: true; contentItem: ColumnLayout { … } }
T.Control {
    id: panel

    property OverviewTheme theme
    property bool hero: false

    readonly property SkinStyle style: theme ? theme.style : null
    readonly property int design: style ? style.overviewDesign : SkinStyle.ThemedOverview
    readonly property bool classicLook: !(style && style.console)
    readonly property color strokeColor: design === SkinStyle.NeonOverview && hero
                                         ? SkinKit.fade(OverviewPalette.cyberpunkPink, 0.85)
                                         : theme ? theme.line : "transparent"
    // Room for the centred stroke outside the panel.
    readonly property real overflow: 2

    objectName: "overviewPanel"
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    background: Item {
        SkinCardSurface {
            anchors.fill: parent
            visible: panel.classicLook
            cornerRadius: 15
            frostedTone: "white"
        }
        SkinSurface {
            objectName: "overviewPanelSurface"
            anchors.fill: parent
            anchors.margins: -panel.overflow
            inset: panel.overflow
            visible: !panel.classicLook && panel.style !== null
            shape: panel.style ? panel.style.overviewPanelShape : SkinSurface.Rectangle
            radius: panel.style ? panel.style.overviewPanelRadius : 0
            cut: panel.style ? (panel.hero && panel.style.overviewHeroCut > 0 ? panel.style.overviewHeroCut
                                                                             : panel.style.overviewPanelCut) : 0
            fills: panel.theme ? [{ stops: [0, panel.theme.panelBackground, 1, SkinKit.fade(panel.theme.panelBackground, 0.94)],
                                    direction: SkinSurface.Diagonal }] : []
            stroke: panel.strokeColor
            strokeWidth: panel.style ? panel.style.overviewPanelStrokeWidth : 0.8
        }
    }

    // Hero dressing, over the content and out of the way of clicks.
    Item {
        id: dressing
        anchors.fill: parent
        z: 1
        enabled: false
        visible: panel.hero && !panel.classicLook

        Rectangle {
            objectName: "heroTopBar"
            visible: panel.design === SkinStyle.SyncTerminalOverview
            width: parent.width
            height: 7
            color: OverviewPalette.evaOrange
        }
        HazardOverviewStrip {
            objectName: "heroHazardStrip"
            visible: panel.style !== null && panel.style.hasHazardStripes && panel.design === SkinStyle.ThemedOverview
            width: parent.width
            height: 4
            color: panel.theme ? panel.theme.accent : "transparent"
        }
        Text {
            objectName: "heroWatermark"
            visible: panel.design === SkinStyle.SyncTerminalOverview
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 20
            text: "01"
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: 64
            font.weight: Font.Medium
            color: SkinKit.fade(OverviewPalette.evaGreen, 0.075)
            Accessible.ignored: true
        }
        Rectangle {
            objectName: "heroSideBar"
            visible: panel.design === SkinStyle.NeonOverview || panel.design === SkinStyle.ResonanceOverview
            y: 14
            width: panel.design === SkinStyle.NeonOverview ? 4 : 3
            height: Math.max(0, parent.height - 28)
            color: panel.design === SkinStyle.NeonOverview ? Qt.rgba(1.0, 0.32, 0.41, 1)
                                             : panel.theme ? panel.theme.accent : "transparent"
        }
        Repeater {
            objectName: "heroScrews"
            model: panel.style !== null && panel.style.cardFittings === SkinStyle.RivetFittings ? 4 : 0

            Item {
                required property int index
                x: index % 2 === 0 ? 9 : dressing.width - 9 - width
                y: index < 2 ? 9 : dressing.height - 9 - height
                width: 5
                height: 5
                Accessible.ignored: true

                SkinSurface {
                    anchors.fill: parent
                    shape: SkinSurface.Ellipse
                    fills: panel.theme ? [{ stops: [0, SkinKit.fade(panel.theme.accent, 0.7), 1, panel.theme.panelBackground],
                                            direction: SkinSurface.Diagonal }] : []
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 3
                    height: 1
                    rotation: -35
                    antialiasing: true
                    color: panel.theme ? SkinKit.fade(panel.theme.primaryText, 0.25) : "transparent"
                }
            }
        }
    }
}
