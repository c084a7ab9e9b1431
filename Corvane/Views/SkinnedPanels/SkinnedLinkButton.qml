import QtQuick
import QtQuick.Controls
import Corvane

// A text link of a skinned panel, underlined while hovered.
AbstractButton {
    id: link

    property color tint
    property real pixelSize: Skin.style.size.tag
    property bool bold: false

    hoverEnabled: true
    implicitWidth: contentItem.implicitWidth
    implicitHeight: contentItem.implicitHeight

    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: link.pixelSize
        font.bold: link.bold
        font.underline: link.hovered
        color: link.tint
    }
    SkinFocusRing {
        control: link
    }
}
