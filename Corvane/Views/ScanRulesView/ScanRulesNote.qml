import QtQuick
import Corvane

// A secondary 12-pt line of the scan rules page.
Text {
    property string key

    text: Texts.t(key)
    wrapMode: Text.Wrap
    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.size.running
    color: Skin.palette.secondaryLabel
}
