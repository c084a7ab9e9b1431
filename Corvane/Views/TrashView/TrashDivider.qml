import QtQuick
import Corvane

// A divider with the skin's glow laid over it (the glow is clear under classic, which leaves
// the plain divider).
Rectangle {
    implicitHeight: 1
    color: Skin.palette.separator

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.glow
    }
}
