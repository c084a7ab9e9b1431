import QtQuick
import QtQuick.Controls
import Corvane

// A text button of a skinned panel: its text alone, with no hover or press look of its own.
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
        color: link.tint
    }
    SkinFocusRing {
        control: link
    }
}
