import QtQuick
import Corvane

// A 5 × 5 dot of a skinned panel with a soft glow of its own colour around it (none at a
// glow of 0); the glow spills outside the dot's box.
Item {
    id: dot

    property color color
    property real glow: 0

    implicitWidth: 5
    implicitHeight: 5
    // On a row aligned by the texts' baselines the dot stands on the baseline.
    baselineOffset: height

    SkinSurface {
        anchors.fill: parent
        anchors.margins: -dot.glow
        inset: dot.glow
        shape: SkinSurface.Ellipse
        fills: [dot.color]
        shadows: dot.glow > 0 ? [{ color: dot.color, radius: dot.glow, x: 0, y: 0 }] : []
    }
}
