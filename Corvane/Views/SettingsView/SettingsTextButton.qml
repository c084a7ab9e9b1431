import QtQuick
import QtQuick.Templates as T
import Corvane

// A borderless text button in the secondary colour (row actions such as "移除").
T.AbstractButton {
    id: button

    property color textColor: Skin.palette.secondaryLabel
    property int pixelSize: Skin.style.size.small
    property string family: Fonts.mono
    property int weight: Font.Medium

    focusPolicy: Qt.StrongFocus
    implicitWidth: implicitContentWidth + 4
    implicitHeight: implicitContentHeight + 4
    Accessible.name: text
    Keys.onSpacePressed: clicked()

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: button.family
        font.pixelSize: button.pixelSize
        font.weight: button.weight
        color: button.pressed ? SkinKit.fade(button.textColor, 0.6) : button.textColor
    }
    SkinFocusRing {
        control: button
    }
}
