import QtQuick
import Corvane

// One column of a step: its ground, with the outer corners of the step rounded (radius 16, continuous corners)
// and the corners where it meets the other column square. Content goes inside.
Item {
    id: pane

    // "leading", "trailing" or "both": which side lies on the step's outer edge.
    property string edge: "both"
    property var fills: []

    default property alias content: holder.data

    clip: true

    SkinSurface {
        x: pane.edge === "trailing" ? -16 : 0
        width: pane.width + (pane.edge === "both" ? 0 : 16)
        height: pane.height
        shape: SkinSurface.ContinuousRect
        radius: 16
        fills: pane.fills
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
