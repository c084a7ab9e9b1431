pragma ComponentBehavior: Bound
import QtQuick

// The dots of a spinner, evenly around the item's circle.
Item {
    id: ring

    property color color
    property bool turning: false

    readonly property real diameter: Math.min(width, height)
    readonly property real dot: Math.max(2, diameter / 5)
    readonly property int count: 8

    implicitWidth: 18
    implicitHeight: 18

    Repeater {
        model: ring.count
        Rectangle {
            required property int index
            readonly property real angle: 2 * Math.PI * index / ring.count
            readonly property real reach: (ring.diameter - ring.dot) / 2
            x: ring.width / 2 + reach * Math.sin(angle) - ring.dot / 2
            y: ring.height / 2 - reach * Math.cos(angle) - ring.dot / 2
            width: ring.dot
            height: ring.dot
            radius: ring.dot / 2
            color: ring.color
            opacity: 0.2 + 0.8 * index / (ring.count - 1)
        }
    }

    RotationAnimator on rotation {
        running: ring.turning
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
    }
}
