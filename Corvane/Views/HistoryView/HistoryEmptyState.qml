import QtQuick
import Corvane

// Shown instead of the page when no operation of the history has a record worth showing.
Item {
    id: empty

    objectName: "historyEmptyState"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 420)
        spacing: 10

        SkinSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "clock.arrow.circlepath"
            size: 40
            color: Skin.palette.secondaryLabel
        }
        Text {
            objectName: "historyEmptyState.title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Texts.t("还没有清理记录")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.prominent
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Texts.t("清理和卸载记录会出现在这里；移入废纸篓的项目可在 30 天内恢复。")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
        }
    }
}
