import QtQuick
import QtQuick.Layouts
import Corvane

// The eva overview's header rail: `title` and "CORVANE : OVERVIEW" in dark label boxes on an
// orange and black striped rail.
Item {
    id: rail

    // Shown as written.
    property string title

    objectName: "syncTerminalHeaderRail"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 12

    HazardOverviewStrip {
        anchors.fill: parent
        color: OverviewPalette.evaOrange
    }

    RowLayout {
        id: row
        x: 8
        y: 6
        width: rail.width - 16
        spacing: 8

        component RailLabel: Rectangle {
            property alias text: label.text
            implicitWidth: label.implicitWidth + 10
            implicitHeight: label.implicitHeight
            color: OverviewPalette.evaPanel
            Text {
                id: label
                x: 5
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                font.weight: Font.Medium
                color: OverviewPalette.evaOrange
            }
        }

        RailLabel { text: rail.title }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 10 }
        RailLabel { text: SkinKit.localized("CORVANE : OVERVIEW") }
    }
}
