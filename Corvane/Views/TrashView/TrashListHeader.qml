import QtQuick
import QtQuick.Layouts
import Corvane

// "废纸篓项目" with select-all and clear, and the fixed order.
RowLayout {
    id: header

    property bool selectAllEnabled: true
    property bool clearEnabled: false

    signal selectAll()
    signal clearSelection()

    spacing: 12

    Text {
        Layout.leftMargin: 2
        text: Texts.t("废纸篓项目")
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.running
        font.weight: Font.DemiBold
        color: Skin.palette.label
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 4 }
    TrashUtilityButton {
        objectName: "trashView.selectAll"
        compact: true
        text: Texts.t("全选")
        symbol: "checkmark.square"
        enabled: header.selectAllEnabled
        onClicked: header.selectAll()
    }
    TrashUtilityButton {
        objectName: "trashView.clearSelection"
        compact: true
        text: Texts.t("取消全选")
        symbol: "minus.square"
        enabled: header.clearEnabled
        onClicked: header.clearSelection()
    }
    // The order is fixed: a label that states it, no control.
    Row {
        objectName: "trashView.order"
        Layout.rightMargin: 2
        spacing: 4
        SkinSymbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            size: 11
            name: "arrow.down"
            color: Skin.palette.secondaryLabel
        }
        Text {
            text: Texts.t("按占用排列")
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
        }
    }
}
