import QtQuick
import Corvane

// A small secondary line with the shield symbol.
Row {
    id: note

    property string text
    property string fontFamily: Fonts.sans
    property real pixelSize: Skin.style.size.secondary
    property string symbol: "checkmark.shield"

    spacing: 6

    SkinSymbol {
        anchors.verticalCenter: parent.verticalCenter
        name: note.symbol
        size: note.pixelSize
        color: Skin.palette.secondaryLabel
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: note.text
        font.family: note.fontFamily
        font.pixelSize: note.pixelSize
        color: Skin.palette.secondaryLabel
    }
}
