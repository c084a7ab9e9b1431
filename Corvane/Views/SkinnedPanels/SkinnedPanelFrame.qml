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

    Rectangle {
        anchors.fill: parent
        visible: frame.cut <= 0
        color: frame.look.panel
        border.color: SkinKit.fade(frame.tint, frame.strength)
        border.width: frame.look.strokeWidth
    }

    SkinSurface {
        anchors.fill: parent
        visible: frame.cut > 0
        shape: SkinSurface.Chamfer
        cut: frame.cut
        fills: [frame.look.panel]
        stroke: SkinKit.fade(frame.tint, frame.strength)
        strokeWidth: frame.look.strokeWidth
    }
}
