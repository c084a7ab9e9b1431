import QtQuick
import Corvane

// A small orange tag beside a backup's name ("未加密", "超过 30 天").
Rectangle {
    id: badge

    property alias text: label.text

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: SkinKit.fade(Skin.palette.orange, 0.12)

    Text {
        id: label
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.small
        font.weight: Font.DemiBold
        color: Skin.palette.orange
    }
}
