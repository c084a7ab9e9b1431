import QtQuick
import Corvane

// A 40-point tile with one symbol in the accent colour on a faint accent fill: a rounded
// rectangle of radius 10 with continuous corners under classic, the skin's control shape elsewhere.
Item {
    id: tile

    property string name

    implicitWidth: 40
    implicitHeight: 40
    Accessible.ignored: true

    SkinSurface {
        anchors.fill: parent
        shape: Skin.style.controlDesign === SkinStyle.DesktopDesign ? SkinSurface.ContinuousRect : Skin.style.controlShape
        radius: Skin.style.controlDesign === SkinStyle.DesktopDesign ? 10 : Skin.style.controlRadius
        cut: Skin.style.controlCut
        fills: [SkinKit.fade(Skin.palette.accent, 0.08)]
    }
    SkinSymbol {
        anchors.centerIn: parent
        name: tile.name
        width: 18
        height: 18
        size: 18
        color: Skin.palette.accent
    }
}
