import QtQuick
import Corvane

// The small explanatory line under a control; "// " in front under the console skins.
Text {
    property string key

    objectName: "settingsNote"
    text: (Skin.style.console ? "// " : "") + Texts.t(key)
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.family: Skin.style.fonts.page
    font.pixelSize: Skin.style.text.caption2.size
    font.weight: Skin.style.text.caption2.weight
    color: Skin.palette.secondaryLabel
}
