import QtQuick
import Corvane

// One statistic of the page: symbol, title and a value shown as given.
Item {
    id: chip

    property string title
    property string value
    property string symbol
    property string fontFamily: Fonts.sans

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 16

    // The outline is centred on the chip's edge, so the surface stands a pixel outside it.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: SkinSurface.ContinuousRect
        radius: 9
        fills: [SkinKit.fade(Skin.palette.panelBackground, 0.7)]
        stroke: SkinKit.fade(Skin.palette.glow, Skin.palette.glow.a * 0.45)
        strokeWidth: 1
    }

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
