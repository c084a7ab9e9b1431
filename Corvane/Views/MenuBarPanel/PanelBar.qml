import QtQuick
import Corvane

// A usage bar of the panel. Classic: a continuous bar in `tint` (the accent without one),
// the value clamped to 0…1. Other skins: the skin's level bar, in the warning tone when the
// tint is the desktop's orange and in the accent tone otherwise.
Item {
    id: bar

    property real value: 0
    property var tint: undefined

    readonly property bool hasTint: tint !== undefined && tint !== null
    readonly property bool warningTone: hasTint && Qt.colorEqual(tint, Skin.palette.orange)

    objectName: "panelBar"
    implicitWidth: 120
    implicitHeight: progress.implicitHeight

    SkinProgressBar {
        id: progress
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        value: bar.value
        total: 1
        tone: Skin.style.panelDesign !== SkinStyle.PlainPanel && bar.warningTone ? "warning" : "accent"
        tint: Skin.style.panelDesign === SkinStyle.PlainPanel ? (bar.hasTint ? bar.tint : Skin.palette.accent) : undefined
    }
}
