import QtQuick
import QtQuick.Layouts
import Corvane

// One chip of the statistics strip: a tinted symbol tile, the title, the value and a detail
// line, on the skin's card.
SkinCard {
    id: chip

    property string symbol
    property color tint
    property string title
    property string value
    property string detail

    readonly property string figureFont: Skin.style.fonts.page

    cornerRadius: 10
    frostedTone: "cool"
    padding: 10

    contentItem: RowLayout {
        spacing: 10

        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28

            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.ContinuousRect
                radius: 7
                fills: [SkinKit.fade(chip.tint, 0.12)]
            }
            SkinSymbol {
                anchors.centerIn: parent
                name: chip.symbol
                size: 16
                color: chip.tint
            }
        }

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Text {
                text: chip.title
                textFormat: Text.PlainText
                font.family: chip.figureFont
                font.pixelSize: Skin.style.size.small
                font.weight: Font.Medium
                color: Skin.palette.secondaryLabel
            }
            Text {
                objectName: "historyStatChip.value"
                text: chip.value
                textFormat: Text.PlainText
                font.family: chip.figureFont
                font.pixelSize: Skin.style.display.chipFigure
                font.bold: true
                color: Skin.palette.label
            }
            Text {
                text: chip.detail
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.small
                maximumLineCount: 1
                elide: Text.ElideRight
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
        }
    }
}
