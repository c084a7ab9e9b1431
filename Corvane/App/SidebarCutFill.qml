import QtQuick
import QtQuick.Shapes

// A fill whose bottom-right corner is cut at 45° by a fixed 8 (the cyberpunk button shape);
// the cut is not limited by the size.
Shape {
    id: shape

    property color color: "transparent"
    readonly property real cut: 8

    enabled: false

    ShapePath {
        strokeWidth: -1
        fillColor: shape.color
        startX: 0
        startY: 0
        PathLine { x: shape.width; y: 0 }
        PathLine { x: shape.width; y: shape.height - shape.cut }
        PathLine { x: shape.width - shape.cut; y: shape.height }
        PathLine { x: 0; y: shape.height }
        PathLine { x: 0; y: 0 }
    }
}
