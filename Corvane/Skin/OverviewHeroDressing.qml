pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// The dressing of a console skin's hero panel, over its content: the eva top bar and "01",
// the industrial hazard strip, the side bar of cyberpunk and resonance, the rivet fittings.
Item {
    id: dressing

    property OverviewTheme theme

    readonly property SkinStyle style: theme ? theme.style : null
    readonly property int design: style ? style.overviewDesign : SkinStyle.ThemedOverview

    Rectangle {
        objectName: "heroTopBar"
        visible: dressing.design === SkinStyle.SyncTerminalOverview
        width: parent.width
        height: 7
        color: OverviewPalette.evaOrange
    }
    HazardOverviewStrip {
        objectName: "heroHazardStrip"
        visible: dressing.style !== null && dressing.style.hasHazardStripes && dressing.design === SkinStyle.ThemedOverview
        width: parent.width
        height: 4
        color: dressing.theme ? dressing.theme.accent : "transparent"
    }
    Text {
        objectName: "heroWatermark"
        visible: dressing.design === SkinStyle.SyncTerminalOverview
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
        visible: dressing.design === SkinStyle.NeonOverview || dressing.design === SkinStyle.ResonanceOverview
        y: 14
        width: dressing.design === SkinStyle.NeonOverview ? 4 : 3
        height: Math.max(0, parent.height - 28)
        color: dressing.design === SkinStyle.NeonOverview ? Qt.rgba(1.0, 0.32, 0.41, 1)
                                                          : dressing.theme ? dressing.theme.accent : "transparent"
    }
    Repeater {
        objectName: "heroScrews"
        model: dressing.style !== null && dressing.style.cardFittings === SkinStyle.RivetFittings ? 4 : 0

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
                fills: dressing.theme ? [{ stops: [0, SkinKit.fade(dressing.theme.accent, 0.7), 1, dressing.theme.panelBackground],
                                           direction: SkinSurface.Diagonal }] : []
            }
            Rectangle {
                anchors.centerIn: parent
                width: 3
                height: 1
                rotation: -35
                antialiasing: true
                color: dressing.theme ? SkinKit.fade(dressing.theme.primaryText, 0.25) : "transparent"
            }
        }
    }
}
