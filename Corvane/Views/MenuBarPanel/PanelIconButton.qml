import QtQuick
import QtQuick.Controls
import Corvane

// A footer icon button. Classic: an 18-pt symbol, faint, on a 30 × 30 hit area. Other skins:
// an 11-pt accent symbol on the skin's panel fill, outlined in the accent, with the corners
// of the skin's own panel's footer buttons (a rectangle without one).
AbstractButton {
    id: button

    property string systemImage
    property string help

    readonly property bool classic: Skin.style.panelDesign === SkinStyle.PlainPanel
    readonly property SkinnedPanelLook look: SkinnedPanelLooks.look(Skin.style.panelDesign)
    readonly property real cut: look ? look.footerCut : 0

    implicitWidth: 30
    implicitHeight: classic ? 30 : 21
    hoverEnabled: true
    Accessible.name: help

    // The outline is centred on the shape's edge, so the surface reaches a point beyond it.
    background: Item {
        SkinSurface {
            anchors.fill: parent
            anchors.margins: -1
            inset: 1
            visible: !button.classic
            shape: button.cut > 0 ? SkinSurface.Chamfer : SkinSurface.Rectangle
            cut: button.cut
            fills: [Skin.palette.panelBackground]
            stroke: SkinKit.fade(Skin.palette.accent, 0.4)
            strokeWidth: 0.8
        }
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
    SkinFocusRing {
        control: button
    }
}
