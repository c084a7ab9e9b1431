import QtQuick
import Corvane

// A small tag: bold text in its colour on a faint fill of the same colour, a rounded
// rectangle with continuous corners.
Item {
    id: pill

    property string text
    property color tint: Skin.palette.accent
    property bool mono: true
    property real pixelSize: Skin.style.display.pill
    property int weight: Font.Bold
    property real horizontalPadding: 5
    property real verticalPadding: 1
    property real radius: 4
    property real fillOpacity: 0.1

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.ContinuousRect
        radius: pill.radius
        fills: [SkinKit.fade(pill.tint, pill.fillOpacity)]
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        font.family: pill.mono ? Fonts.mono : Fonts.sans
        font.pixelSize: Math.round(pill.pixelSize)
        font.weight: pill.weight
        color: pill.tint
    }
}
