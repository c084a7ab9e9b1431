import QtQuick
import QtQuick.Controls
import Corvane

// A footer icon button. Classic: an 18-pt symbol, faint, on a 30 × 30 hit area. Other skins:
// an 11-pt accent symbol on the skin's panel fill, outlined in the accent, in the panel's
// icon outline (cut corners under cyberpunk, a rectangle elsewhere).
AbstractButton {
    id: button

    property string systemImage
    property string help

    readonly property bool classic: Skin.style.isClassic
    // {chamfer, cut}: cut corners under cyberpunk, a plain rectangle elsewhere.
    readonly property var outline: PanelTexts.iconOutline(Skin.palette.skin)

    implicitWidth: 30
    implicitHeight: classic ? 30 : 21
    hoverEnabled: true
    Accessible.name: help

    background: SkinSurface {
        visible: !button.classic
        shape: button.outline.chamfer ? SkinSurface.Chamfer : SkinSurface.Rectangle
        cut: button.outline.cut
        fills: [Skin.palette.panelBackground]
        stroke: SkinKit.fade(Skin.palette.accent, 0.4)
        strokeWidth: 0.8
    }

    contentItem: Item {
        SkinSymbol {
            anchors.centerIn: parent
            name: button.systemImage
            size: button.classic ? 18 : 11
            color: button.classic ? SkinKit.fade(Skin.palette.label, 0.72) : Skin.palette.accent
        }
    }

    SkinToolTip {
        visible: button.hovered && button.help.length > 0
        text: button.help
    }
}
