import QtQuick
import Corvane

// The plain hairline divider with the skin's glow laid over it. Classic's glow is clear, so
// there it stays the plain divider.
Rectangle {
    implicitHeight: 1
    implicitWidth: 1
    color: Skin.palette.separator

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.glow
    }
}
