import QtQuick
import Corvane

// A one-line or several-line result of the last clean, in its tone.
Item {
    id: box

    property string text
    property color tone: Skin.palette.green

    implicitHeight: label.implicitHeight + 20

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.ContinuousRect
        radius: 8
        fills: [SkinKit.fade(box.tone, 0.1)]
    }

    Text {
        id: label
        x: 10
        width: parent.width - 20
        anchors.verticalCenter: parent.verticalCenter
        text: box.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        color: box.tone
    }
}
