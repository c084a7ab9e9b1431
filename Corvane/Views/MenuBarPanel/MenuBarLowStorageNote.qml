import QtQuick
import QtQuick.Layouts
import Corvane

// "可用存储低于 N GB" on an orange wash, across the panel's width.
Rectangle {
    id: note

    property string text
    property string fontFamily: Fonts.sans

    objectName: "menuBarPanel.lowStorage"
    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: SkinKit.fade(Skin.palette.orange, 0.12)

    RowLayout {
        id: row
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 6

        SkinSymbol {
            name: "exclamationmark.triangle.fill"
            size: 12
            color: Skin.palette.orange
        }
        Text {
            objectName: "menuBarPanel.lowStorage.text"
            text: note.text
            textFormat: Text.PlainText
            font.family: note.fontFamily
            font.pixelSize: Skin.style.text.caption.size
            font.weight: Skin.style.text.caption.weight
            color: Skin.palette.label
            Layout.fillWidth: true
        }
    }
}
