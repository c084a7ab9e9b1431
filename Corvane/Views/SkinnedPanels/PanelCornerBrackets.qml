pragma ComponentBehavior: Bound

import QtQuick

// Four corner brackets opening towards the middle: each an L of two `arm`-long strokes of
// `lineWidth`, centred on the edges of the item's area. Takes no clicks.
Item {
    id: brackets

    property real arm: 14
    property real lineWidth: 1.5
    property color color: "white"

    enabled: false

    Repeater {
        // x and y of each corner as 0 (leading/top) or 1 (trailing/bottom).
        model: [[0, 0], [1, 0], [1, 1], [0, 1]]

        delegate: Item {
            required property var modelData
            readonly property real half: brackets.lineWidth / 2
            x: modelData[0] === 0 ? 0 : brackets.width - brackets.arm
            y: modelData[1] === 0 ? 0 : brackets.height - brackets.arm
            width: brackets.arm
            height: brackets.arm

            Rectangle {
                x: parent.modelData[0] === 0 ? -parent.half : parent.width - parent.half
                y: 0
                width: brackets.lineWidth
                height: parent.height
                color: brackets.color
            }
            Rectangle {
                x: 0
                y: parent.modelData[1] === 0 ? -parent.half : parent.height - parent.half
                width: parent.width
                height: brackets.lineWidth
                color: brackets.color
            }
        }
    }
}
