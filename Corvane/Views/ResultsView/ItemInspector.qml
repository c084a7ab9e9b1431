import QtQuick
import Corvane

// The results page's right column: the facts and actions of the focused item, or a
// placeholder when none is focused or the focused item has left the list.
//   model   ScanModel, the shared scan model
//   itemID  the focused item's id ("" for none); the item is looked up in model.items
// Looking at an item never selects it; only the toggle button changes the selection.
Item {
    id: inspector

    property ScanModel model
    property string itemID: ""

    objectName: "itemInspector"
    implicitWidth: 260
    implicitHeight: 400

    Text {
        anchors.centerIn: parent
        text: Texts.t("选择条目查看详情")
        visible: inspector.itemID === ""
    }
}
