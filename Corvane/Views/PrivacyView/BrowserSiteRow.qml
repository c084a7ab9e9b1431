import QtQuick
import QtQuick.Layouts
import Corvane

// A site that holds cookies, with its count.
Item {
    id: row

    required property string host
    required property string countText

    implicitHeight: line.implicitHeight + 12 + 1

    RowLayout {
        id: line
        x: 10
        y: 6
        width: parent.width - 20
        spacing: 10
        Text {
            text: "●"
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.tag
            color: Skin.palette.green
        }
        Text {
            text: row.host
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.label
            Layout.fillWidth: true
        }
        Text {
            text: row.countText
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Skin.palette.separator
        Rectangle {
            anchors.fill: parent
            color: Skin.palette.glow
        }
    }
}
