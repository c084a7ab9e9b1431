import QtQuick
import QtQuick.Layouts
import Corvane

// A note line under a monitor module, in the secondary colour.
Text {
    textFormat: Text.PlainText
    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.size.secondary
    color: Skin.palette.secondaryLabel
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
