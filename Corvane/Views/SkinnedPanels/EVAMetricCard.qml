import QtQuick
import QtQuick.Layouts
import Corvane

// A metric card of the EVA panel: a dark title bar with NOMINAL or ALERT, then the big
// zero-padded figure with its unit and a note over a 32-segment level bar.
Item {
    id: card

    property string title
    property string value
    property string unit
    property string note
    property color tint
    property real fraction: 0
    property bool alert: false
    property color panelColor
    property color orange
    property color green
    property color red
    property color dimColor

    implicitHeight: column.implicitHeight

    Rectangle {
        anchors.fill: parent
        color: card.panelColor
        border.color: SkinKit.fade(card.orange, 0.28)
        border.width: 0.8
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: titleRow.implicitHeight + 8
            color: Qt.rgba(0, 0, 0, 0.45)

            RowLayout {
                id: titleRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                Text { text: card.title; textFormat: Text.PlainText; font.family: Fonts.mono; font.pixelSize: 9; font.bold: true; color: card.orange }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "evaMetricCard.state"
                    text: card.alert ? "ALERT" : "NOMINAL"
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 8
                    color: card.alert ? card.red : SkinKit.fade(card.green, 0.75)
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: 5

            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                SkinGlowText {
                    objectName: "evaMetricCard.value"
                    Layout.alignment: Qt.AlignBaseline
                    text: card.value
                    pixelSize: 22
                    color: card.tint
                    glowOpacity: 0.35
                    glowRadius: 3
                }
                Text { Layout.alignment: Qt.AlignBaseline; text: card.unit; textFormat: Text.PlainText; font.family: Fonts.mono; font.pixelSize: 9; font.bold: true; color: card.dimColor }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "evaMetricCard.note"
                    Layout.alignment: Qt.AlignBaseline
                    text: card.note
                    textFormat: Text.PlainText
                    font.family: Fonts.mono
                    font.pixelSize: 9
                    color: card.dimColor
                }
            }

            SegmentBar {
                objectName: "evaMetricCard.bar"
                Layout.fillWidth: true
                implicitHeight: 5
                count: 32
                gap: 1.5
                lit: PanelKit.litSegments(card.fraction, 32)
                color: card.tint
            }
        }
    }
}
