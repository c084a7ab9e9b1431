import QtQuick
import Corvane

// The model's last result or refusal text.
Rectangle {
    id: line

    property string text
    property string fontFamily: Fonts.sans

    objectName: "duplicateFilesView.message"
    implicitHeight: message.implicitHeight + 20
    radius: 8
    color: SkinKit.fade(Skin.palette.accent, 0.08)

    Text {
        id: message
        x: 10
        y: 10
        width: parent.width - 20
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: line.fontFamily
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.secondaryLabel
    }
}
