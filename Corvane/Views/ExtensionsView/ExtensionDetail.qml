import QtQuick
import QtQuick.Layouts
import Corvane

// One label and value of an extension's details; the value can be selected and copied.
ColumnLayout {
    id: detail

    property string label
    property string value
    property string fontFamily

    spacing: 4

    Text {
        text: detail.label
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.secondary
        font.weight: Font.Medium
        color: Skin.palette.secondaryLabel
    }
    TextEdit {
        text: detail.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.family: detail.fontFamily
        font.pixelSize: Skin.style.size.secondary
        color: Skin.palette.label
        selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
        Layout.fillWidth: true
    }
}
