import QtQuick
import Corvane

// A small tag: bold text in its colour on a faint rounded fill of the same colour.
Rectangle {
    id: pill

    property string text
    property color tint: Skin.palette.accent
    property bool mono: true
    property real pixelSize: Skin.style.display.pill
    property real horizontalPadding: 5
    property real fillOpacity: 0.1

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: SkinKit.fade(tint, fillOpacity)

    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        font.family: pill.mono ? Fonts.mono : Fonts.sans
        font.pixelSize: Math.round(pill.pixelSize)
        font.bold: true
        color: pill.tint
    }
}
