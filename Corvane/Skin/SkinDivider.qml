import QtQuick
import Corvane

// The plain hairline divider with the skin's glow laid over it. Classic's glow is clear, so
// there it stays the plain divider.
Rectangle {
    id: divider

    // How strongly the glow covers the line (some lists lay it over at half strength).
    property real glowOpacity: 1

    implicitHeight: 1
    implicitWidth: 1
    color: Skin.palette.separator

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.glow
        opacity: divider.glowOpacity
    }
}
