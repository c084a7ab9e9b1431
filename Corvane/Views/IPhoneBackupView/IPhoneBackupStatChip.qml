import QtQuick
import QtQuick.Layouts
import Corvane

// One figure of the storage overview: a title above a value.
SkinSurface {
    id: chip

    property string title
    property string value
    property color valueColor
    property color fill
    property string family

    implicitWidth: Math.max(112, content.implicitWidth + 24)
    implicitHeight: content.implicitHeight + 20
    shape: SkinSurface.ContinuousRect
    radius: 10
    fills: [chip.fill]

    ColumnLayout {
        id: content
        x: 12
        y: 10
        width: chip.width - 24
        spacing: 4
        Text {
            text: chip.title
            textFormat: Text.PlainText
            font.family: chip.family
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.Medium
            color: Skin.palette.secondaryLabel
        }
        Text {
            Layout.fillWidth: true
            text: chip.value
            textFormat: Text.PlainText
            font.family: chip.family
            font.pixelSize: Skin.style.size.section
            font.weight: Font.DemiBold
            color: chip.valueColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
