import QtQuick
import QtQuick.Controls
import Corvane

// A secondary panel button (the quick-scan cancel): the desktop's bordered button under
// classic; under the console skins an accent label on the skin's panel fill in the skin's
// control outline. Its look does not change while pressed or disabled.
AbstractButton {
    id: button

    readonly property bool classic: Skin.style.isClassic

    implicitWidth: classic ? classicButton.implicitWidth : label.implicitWidth + 20
    implicitHeight: classic ? classicButton.implicitHeight : label.implicitHeight + 10

    SkinButton {
        id: classicButton
        anchors.fill: parent
        visible: button.classic
        text: button.text
        onClicked: button.clicked()
    }

    background: SkinSurface {
        visible: !button.classic
        shape: Skin.style.controlShape
        radius: Skin.style.controlRadius
        cut: Skin.style.controlCut
        fills: [Skin.palette.panelBackground]
        stroke: SkinKit.fade(Skin.palette.accent, 0.45)
        strokeWidth: 0.8
    }

    contentItem: Text {
        id: label
        visible: !button.classic
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Fonts.mono
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Skin.palette.accent
    }
}
