import QtQuick
import QtQuick.Layouts
import Corvane

// A download the browser remembers: its name over its full path, and its date and size.
Item {
    id: row

    required property string name
    required property string path
    required property string dateText
    required property string sizeText

    implicitHeight: line.implicitHeight + 14 + 1

    RowLayout {
        id: line
        x: 10
        y: 7
        width: parent.width - 20
        spacing: 10
        SkinSymbol {
            name: "arrow.down.circle"
            // No size of its own: the body text's.
            width: Skin.style.text.body.size
            height: Skin.style.text.body.size
            size: Skin.style.text.body.size
            color: Skin.palette.accent
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: row.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.running
                font.weight: Font.Medium
                color: Skin.palette.label
                Layout.fillWidth: true
            }
            Text {
                text: row.path
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.alignment: Qt.AlignTop
            // A gap of at least 8 with the row's spacing on either side of it.
            Layout.leftMargin: 8 + 10
            Text {
                visible: row.dateText.length > 0
                text: row.dateText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
                Layout.alignment: Qt.AlignRight
            }
            Text {
                visible: row.sizeText.length > 0
                text: row.sizeText
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                color: Skin.palette.secondaryLabel
                Layout.alignment: Qt.AlignRight
            }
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
