import QtQuick
import Corvane

// A caption line of the monitor page in the secondary colour.
Text {
    textFormat: Text.PlainText
    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.size.small
    color: Skin.palette.secondaryLabel
}
