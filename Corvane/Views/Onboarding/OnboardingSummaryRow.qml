import QtQuick
import QtQuick.Layouts
import Corvane

// One line of the completion step's summary: symbol, title and value on a soft fill.
SkinSurface {
    id: row

    required property OnboardingGuide guide
    property string symbol
    property color symbolColor
    property string title
    property string value

    Layout.fillWidth: true
    implicitHeight: 32
    implicitWidth: 360
    shape: SkinSurface.ContinuousRect
    radius: 7
    fills: [guide.rowFill]

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        SkinSymbol {
            name: row.symbol
            size: 12
            color: row.symbolColor
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.DemiBold
            color: row.guide.primaryText
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "summaryRow.value"
            text: row.value
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.small
            color: row.guide.secondaryText
        }
    }
}
