import QtQuick
import Corvane

// The plate behind a part of a skinned panel: the look's panel fill outlined in `tint` at
// `strength`, with cut corners when `cut` is above 0 and a plain rectangle otherwise.
Item {
    id: frame

    required property SkinnedPanelLook look
    property color tint: look.accent
    property real strength: 1
    property real cut: 0

    // The outline is centred on the edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: frame.cut > 0 ? SkinSurface.Chamfer : SkinSurface.Rectangle
        cut: frame.cut
        fills: [frame.look.panel]
        stroke: SkinKit.fade(frame.tint, frame.strength)
        strokeWidth: frame.look.strokeWidth
    }
}
