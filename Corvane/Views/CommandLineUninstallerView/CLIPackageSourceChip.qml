import QtQuick
import Corvane

// One source filter chip: the accent when chosen, the panel fill otherwise, in the skin's
// control shape (a 10-point rectangle with continuous corners under classic).
Item {
    id: chip

    property string title
    property bool selected: false
    // The row whose single Tab stop the chip shares; it holds the focus ring.
    required property Item keys

    readonly property color accent: Skin.palette.accent

    signal clicked()

    implicitWidth: label.implicitWidth + 22
    implicitHeight: label.implicitHeight + 14

    Keys.onSpacePressed: chip.clicked()
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    Accessible.onPressAction: chip.clicked()
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: selected

    // The outline is centred on the chip's edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: Skin.style.controlDesign === SkinStyle.DesktopDesign ? SkinSurface.ContinuousRect : Skin.style.controlShape
        radius: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 10 : Skin.style.controlRadius
        cut: Skin.style.controlCut
        fills: [chip.selected ? SkinKit.fade(chip.accent, 0.1) : Skin.palette.panelBackground]
        stroke: chip.selected ? SkinKit.fade(chip.accent, 0.55) : Skin.palette.glow
        strokeWidth: 1
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.title
        textFormat: Text.PlainText
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.secondary
        font.weight: Font.Medium
        color: chip.selected ? chip.accent : Skin.palette.secondaryLabel
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }

    SkinFocusRing {
        control: chip.keys
        current: chip.activeFocus
    }
}
