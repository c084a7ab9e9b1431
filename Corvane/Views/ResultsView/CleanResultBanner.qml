import QtQuick
import Corvane

// The report of the last clean under the results header, with undo. Shows itself while
// the model has a last operation (the page may override `visible`).
//   model      ScanModel; undo runs model.undoLastOperation, at most one restore at a time
//   operation  the operation map to report (defaults to model.lastOperation)
// Signals:
//   undoStarted()  after a press of "撤销" started a restore
Item {
    id: banner

    property ScanModel model
    property var operation: model ? model.lastOperation : undefined

    signal undoStarted()

    objectName: "cleanResultBanner"
    visible: model !== null && model.hasLastOperation
    implicitWidth: 800
    implicitHeight: 52
}
