import QtQuick
import Corvane

// The model's last result or refusal text.
Item {
    id: line

    property string text
    property string fontFamily: Fonts.sans

    objectName: "duplicateFilesView.message"
    implicitHeight: message.implicitHeight + 20

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.ContinuousRect
        radius: 8
        fills: [SkinKit.fade(Skin.palette.accent, 0.08)]
    }

    Text {
        id: message
        x: 10
        y: 10
        width: parent.width - 20
        text: line.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: line.fontFamily
        font.pixelSize: Skin.style.text.caption.size
        font.weight: Skin.style.text.caption.weight
        color: Skin.palette.secondaryLabel
    }
}
