import QtQuick
import QtQuick.Layouts
import Corvane

// A metric card of the cyberpunk panel: label, glowing value and a right-hand note over a
// 26-segment level bar, on a chamfered panel outlined in the card colour.
Item {
    id: card

    property string label
    property string value
    property string note
    property color tint
    property real fraction: 0
    property color panelColor
    property color dimColor

    implicitHeight: column.implicitHeight + 14

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.Chamfer
        cut: 6
        fills: [card.panelColor]
        stroke: SkinKit.fade(card.tint, 0.22)
        strokeWidth: 0.5
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 5

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Text {
                Layout.alignment: Qt.AlignBaseline
                text: card.label
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 9
                font.bold: true
                color: card.dimColor
            }
            Item { Layout.fillWidth: true }
            SkinGlowText {
                objectName: "cyberpunkMetricCard.value"
                Layout.alignment: Qt.AlignBaseline
                text: card.value
                pixelSize: 15
                color: card.tint
                glowOpacity: 0.55
                glowRadius: 4
            }
            Text {
                objectName: "cyberpunkMetricCard.note"
                Layout.alignment: Qt.AlignBaseline
                text: card.note
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: 8
                color: card.dimColor
            }
        }

        SegmentBar {
            objectName: "cyberpunkMetricCard.bar"
            Layout.fillWidth: true
            implicitHeight: 4
            count: 26
            gap: 2
            lit: PanelKit.litSegments(card.fraction, 26)
            color: card.tint
        }
    }
}
