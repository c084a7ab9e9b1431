import QtQuick
import Corvane

// One statistic of the page: symbol, title and a value shown as given.
Rectangle {
    id: chip

    property string title
    property string value
    property string symbol
    property string fontFamily: Fonts.sans

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 16
    radius: 9
    color: SkinKit.fade(Skin.palette.panelBackground, 0.7)
    border.width: 1
    border.color: SkinKit.fade(Skin.palette.glow, Skin.palette.glow.a * 0.45)

    Row {
        id: row
        x: 11
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        SkinSymbol {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 13
            color: Skin.palette.accent
        }
        Column {
            spacing: 1
            Text {
                text: chip.title
                font.family: chip.fontFamily
                font.pixelSize: Skin.style.size.secondary
                font.weight: Font.Medium
                color: Skin.palette.secondaryLabel
            }
            Text {
                objectName: "statChip.value"
                text: chip.value
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.cardTitle
                font.bold: true
                color: Skin.palette.label
            }
        }
    }
}
