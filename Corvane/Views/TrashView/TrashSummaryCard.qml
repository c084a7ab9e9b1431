import QtQuick
import QtQuick.Layouts
import Corvane

// The whole Trash at a glance: its total size and its number of entries.
SkinCard {
    id: card

    property string totalBytesText
    property string itemCountText

    objectName: "trashView.summaryCard"
    cornerRadius: 12
    frostedTone: "cool"

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    // qmllint disable deferred-property-id
    contentItem: RowLayout {
        // qmllint enable deferred-property-id
        spacing: 14
        TrashIconTile {
            Layout.leftMargin: 18
            Layout.topMargin: 14
            Layout.bottomMargin: 14
            symbol: "trash"
        }
        ColumnLayout {
            spacing: 2
            Text {
                text: Texts.t("当前账户的废纸篓")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
            Row {
                spacing: 8
                Text {
                    id: total
                    objectName: "trashView.totalBytes"
                    text: card.totalBytesText
                    font.family: Skin.style.fonts.title
                    font.pixelSize: Skin.style.display.figure
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Text {
                    anchors.baseline: total.baseline
                    text: Texts.t("总占用")
                    font.family: Skin.style.fonts.page
                    font.pixelSize: Skin.style.size.secondary
                    color: Skin.palette.secondaryLabel
                }
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        // The divider, with the skin's glow laid over it.
        Rectangle {
            implicitWidth: 1
            implicitHeight: 38
            color: Skin.palette.separator
            Rectangle {
                anchors.fill: parent
                color: Skin.palette.glow
            }
        }
        ColumnLayout {
            spacing: 3
            Layout.leftMargin: 8
            Layout.rightMargin: 18
            Text {
                objectName: "trashView.itemCount"
                text: card.itemCountText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.display.figureSmall
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Text {
                text: Texts.t("待你确认去留")
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
            }
        }
    }
}
