import QtQuick
import QtQuick.Layouts
import Corvane

// The header row of a metric card: a tinted symbol tile, the title, the value and a detail.
RowLayout {
    id: header

    property string icon
    property color tint
    property string title
    property string value
    property string detail
    // The temperature card colours its detail like its tile.
    property var detailColor: undefined

    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans

    spacing: 8

    Rectangle {
        Layout.preferredWidth: 24
        Layout.preferredHeight: 24
        radius: 6
        color: SkinKit.fade(header.tint, 0.16)

        SkinSymbol {
            anchors.centerIn: parent
            name: header.icon
            size: 12
            color: header.tint
        }
    }

    Text {
        text: header.title
        textFormat: Text.PlainText
        font.family: header.family
        font.pixelSize: Skin.style.text.caption.size
        font.weight: Skin.style.text.caption.weight
        color: Skin.palette.secondaryLabel
    }

    Item { Layout.fillWidth: true }

    Text {
        objectName: "panelMetricHeader.value"
        text: header.value
        textFormat: Text.PlainText
        font.family: header.family
        font.pixelSize: Skin.style.text.callout.size
        font.weight: Font.DemiBold
        color: Skin.palette.label
    }

    Text {
        objectName: "panelMetricHeader.detail"
        text: header.detail
        textFormat: Text.PlainText
        font.family: header.family
        font.pixelSize: Skin.style.text.caption2.size
        font.weight: Skin.style.text.caption2.weight
        color: header.detailColor !== undefined ? header.detailColor : Skin.palette.secondaryLabel
    }
}
