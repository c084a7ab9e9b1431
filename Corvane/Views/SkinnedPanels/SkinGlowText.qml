pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// Monospaced bold text with a soft halo (of its own colour unless given one): faint copies around it stand in
// for a blurred shadow (no effects module here); no halo at a glow opacity of 0. Texts shown
// are the panel's own figures.
Text {
    id: label

    property real pixelSize: Skin.style.size.running
    property color glowColor: color
    property real glowOpacity: 0.5
    property real glowRadius: 4
    property int weight: Font.Bold

    textFormat: Text.PlainText
    font.family: Fonts.mono
    font.pixelSize: pixelSize
    font.weight: weight

    Repeater {
        model: label.glowOpacity > 0 ? [[-1, 0], [1, 0], [0, -1], [0, 1], [-0.7, -0.7], [0.7, 0.7], [0.7, -0.7], [-0.7, 0.7]] : []

        delegate: Text {
            required property var modelData
            z: -1
            x: modelData[0] * label.glowRadius / 2
            y: modelData[1] * label.glowRadius / 2
            text: label.text
            textFormat: Text.PlainText
            font: label.font
            color: label.glowColor
            opacity: label.glowOpacity / 4
        }
    }
}
