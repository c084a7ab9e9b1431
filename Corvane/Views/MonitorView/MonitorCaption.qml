import QtQuick
import Corvane

// A caption line of the monitor page in the secondary colour.
Text {
    textFormat: Text.PlainText
    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.text.caption.size
    font.weight: Skin.style.text.caption.weight
    color: Skin.palette.secondaryLabel
}
