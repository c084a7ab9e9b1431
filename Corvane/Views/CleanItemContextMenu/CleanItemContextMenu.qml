import QtQuick
import Corvane

// The actions of one found item, the content of the popover beside its row (280 wide).
//   item      the item's map (model.items.get(row)): id, path, displayName, risk, allocatedSize
//   model     ScanModel: selection toggle and the one-item clean plan
//   settings  AppSettings: "排除此路径" adds an exclusion there
// Signals (the page wires them):
//   inspect()  focus the item in the inspector
//   close()    dismiss the popover; every entry sends it
//   exclude()  after the item's path was excluded and the item left the list
Item {
    id: menu

    property var item: ({})
    property ScanModel model
    property AppSettings settings

    signal inspect()
    signal close()
    signal exclude()

    objectName: "cleanItemContextMenu"
    implicitWidth: 280
    implicitHeight: 300
}
