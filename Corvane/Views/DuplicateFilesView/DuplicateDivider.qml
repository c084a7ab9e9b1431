import QtQuick
import Corvane

// A hairline divider with the skin's glow laid over it (clear under classic).
Item {
    implicitHeight: 1
    Rectangle {
        anchors.fill: parent
        color: Skin.palette.separator
    }
    Rectangle {
        anchors.fill: parent
        color: Skin.palette.glow
    }
}
