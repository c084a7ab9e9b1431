import QtQuick
import QtQuick.Templates as T
import Corvane

// A plain text button of the guide and the permission card: no background, the text only.
T.AbstractButton {
    id: control

    property color textColor: Skin.palette.secondaryLabel
    property int pixelSize: Skin.style.size.secondary
    property int weight: Font.Normal

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: implicitContentWidth + 4
    implicitHeight: Math.max(implicitContentHeight, 20)
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.family: Fonts.sans
        font.pixelSize: control.pixelSize
        font.weight: control.weight
        font.underline: control.hovered || control.visualFocus
        color: control.textColor
        opacity: control.pressed ? 0.6 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    SkinFocusRing {
        control: control
    }
}
