pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// The extra monitor modules (trend, memory details, busiest processes, disk activity,
// battery, network details, system summary), one card each, for the monitor page (full
// form, each card with its panel switch) and the drop-down panels (`compact`: smaller
// cards, no switches). The view asks the monitor for detail samples only while its window
// is on screen and it has modules to show.
//
//   MonitorModulesView { monitor: page.monitor; modules: ["trends", "processes"]; compact: true }
Item {
    id: view

    required property MonitorModel monitor
    // Needed for the switches of the full form; the compact form does without.
    property AppSettings settings: null
    // Raw module values; metric modules are accepted and drawn elsewhere.
    property var modules: []
    property bool compact: false

    readonly property alias presenter: presenter
    readonly property alias tracker: tracker

    objectName: "monitorModulesView"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    MonitorModulesPresenter {
        id: presenter
        monitor: view.monitor
        modules: view.modules
    }

    MonitorWindowVisibility {
        id: tracker
        onWindowVisibleChanged: visible => presenter.windowVisible = visible
    }

    ColumnLayout {
        id: column
        width: view.width
        spacing: view.compact ? 10 : 16

        Repeater {
            model: presenter.displayedModules

            ColumnLayout {
                id: entry

                required property string modelData

                spacing: 8
                Layout.fillWidth: true

                MonitorModuleCard {
                    module: entry.modelData
                    presenter: view.presenter
                    compact: view.compact
                    Layout.fillWidth: true
                }

                MonitorCardSwitch {
                    visible: !view.compact && view.settings !== null
                    module: entry.modelData
                    settings: view.settings
                }
            }
        }
    }
}
