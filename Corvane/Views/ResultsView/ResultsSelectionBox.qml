import QtQuick
import Corvane

// A selection box: the square symbols under classic, "[ ]", "[-]" and "[x]" under the
// console skins. `selectionState` is 0 none, 1 some, 2 all.
Item {
    id: box

    property int selectionState: 0
    property color color: Skin.palette.secondaryLabel
    property real symbolSize: 13
    property real textSize: 11

    readonly property bool classic: Skin.style.controlDesign === SkinStyle.DesktopDesign

    implicitWidth: classic ? symbol.implicitWidth : label.implicitWidth
    implicitHeight: classic ? symbol.implicitHeight : label.implicitHeight

    SkinSymbol {
        id: symbol
        anchors.centerIn: parent
        visible: box.classic
        name: ["square", "minus.square.fill", "checkmark.square.fill"][box.selectionState] || "square"
        size: box.symbolSize
        color: box.color
    }
    Text {
        id: label
        anchors.centerIn: parent
        visible: !box.classic
        text: ["[ ]", "[-]", "[x]"][box.selectionState] || "[ ]"
        textFormat: Text.PlainText
        font.family: Fonts.mono
        font.pixelSize: box.textSize
        font.bold: true
        color: box.color
    }
}
