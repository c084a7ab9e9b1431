import QtQuick
import Corvane

// The capsule behind a compact chip: the skin's panel fill with a glow rim, or under
// classic a faint fill of the text colour.
SkinSurface {
    readonly property bool classic: Skin.style.panelDesign === SkinStyle.PlainPanel

    shape: SkinSurface.Capsule
    fills: [classic ? SkinKit.fade(Skin.palette.label, 0.06) : Skin.palette.panelBackground]
    stroke: classic ? "transparent" : Skin.palette.glow
    strokeWidth: classic ? 0 : 0.8
    strokeInside: true
}
