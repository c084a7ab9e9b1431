import QtQuick
import QtQuick.Layouts
import Corvane

// One row of the list layout: a symbol, the title line (title, value, detail) over a usage
// bar; without a bar for power.
RowLayout {
    id: row

    property string icon
    property color tint
    property string title
    property string value
    property string detail
    property real fraction: 0
    property bool showsBar: true

    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans

    spacing: 10
    Layout.topMargin: 7
    Layout.bottomMargin: 7

    Item {
        Layout.preferredWidth: 18
        Layout.preferredHeight: 18
        SkinSymbol {
            anchors.centerIn: parent
            name: row.icon
            size: 13
            color: row.tint
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: row.title
                textFormat: Text.PlainText
                font.family: row.family
                font.pixelSize: Skin.style.text.caption.size
                font.weight: Skin.style.text.caption.weight
                color: Skin.palette.label
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "panelListRow.value"
                text: row.value
                textFormat: Text.PlainText
                font.family: row.family
                font.pixelSize: Skin.style.text.callout.size
                font.weight: Font.Medium
                color: Skin.palette.label
            }
            Text {
                text: row.detail
                textFormat: Text.PlainText
                font.family: row.family
                font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
                color: Skin.palette.secondaryLabel
            }
        }

        PanelBar {
            Layout.fillWidth: true
            visible: row.showsBar
            value: row.fraction
            tint: row.tint
        }
    }
}
