import QtQuick
import Corvane

// A hairline in the skin's glow (the separator where the skin has no glow).
Rectangle {
    implicitHeight: 1
    color: Skin.palette.glow.a > 0 ? Skin.palette.glow : Skin.palette.separator
}
