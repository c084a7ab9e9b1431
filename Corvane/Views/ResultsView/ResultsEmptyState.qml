import QtQuick
import Corvane

// What the results page shows when there is nothing to list.
//   model     ScanModel
//   settings  AppSettings (the nothing-found reasons and the rescan settings)
//   shell     AppShell, optional: "打开设置" opens its settings window
//   noMatch   false: the page-level state (no results yet, or nothing found);
//             true: the list column's state when no item passes the filters
// Signals:
//   openSettingsRequested()  after "打开设置" was pressed
//   resetFiltersRequested()  "重置筛选": the page clears its risk filter; the component
//                            itself clears the model's category and search text
Item {
    id: emptyState

    property ScanModel model
    property AppSettings settings
    property var shell: null
    property bool noMatch: false

    signal openSettingsRequested()
    signal resetFiltersRequested()

    objectName: "resultsEmptyState"
    implicitWidth: 420
    implicitHeight: 220
}
