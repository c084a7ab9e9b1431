import QtQuick
import Corvane

// One promise of the welcome step: a tinted symbol tile, a title and a line below it.
Row {
    id: row

    required property OnboardingGuide guide
    property string symbol
    property string title
    property string subtitle

    spacing: 10

    SkinSurface {
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        shape: SkinSurface.ContinuousRect
        radius: 8
        fills: [row.guide.tint(row.guide.accent, 0.08)]
        SkinSymbol {
            anchors.centerIn: parent
            name: row.symbol
            size: 12
            color: row.guide.accent
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            text: row.title
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.running
            font.weight: Font.DemiBold
            color: row.guide.primaryText
        }
        Text {
            text: row.subtitle
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.small
            color: row.guide.secondaryText
        }
    }
}
