import QtQuick
import QtQuick.Layouts
import Corvane

// A section's header row: "[NN]", the accent bar, the title, the code and "SEC.NN"; only
// the bar and the title under classic.
RowLayout {
    id: header

    property string number
    property string title
    property string code

    readonly property bool console: Skin.style.console

    spacing: 7

    Text {
        visible: header.console
        text: "[" + header.number + "]"
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.tag
        font.bold: true
        color: Skin.palette.accent
    }
    Rectangle {
        implicitWidth: 2
        implicitHeight: 12
        color: Skin.palette.accent
    }
    Text {
        objectName: "settingsSection.title"
        text: Texts.t(header.title)
        font.family: Skin.style.fonts.title
        font.pixelSize: Skin.style.size.secondary
        font.bold: true
        color: Skin.palette.secondaryLabel
    }
    Text {
        visible: header.console
        text: header.code
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.fine
        font.weight: Font.Medium
        font.letterSpacing: 0.5
        color: SkinKit.fade(Skin.palette.accent, 0.55)
    }
    Item {
        Layout.fillWidth: true
    }
    Text {
        visible: header.console
        text: "SEC." + header.number
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.fine
        color: SkinKit.fade(Skin.palette.secondaryLabel, 0.7)
    }
}
