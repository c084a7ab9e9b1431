import QtQuick
import Corvane

// The small heading above a row of examples.
Text {
    font.family: Fonts.mono
    font.pixelSize: 10
    font.letterSpacing: 0.6
    color: Skin.palette.secondaryLabel
}
