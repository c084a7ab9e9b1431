import QtQuick
import Corvane

// The extra monitor modules chosen for the panel, compact; empty with only metric modules.
MonitorModulesView {
    required property MonitorModel monitor
    required property AppSettings settings

    objectName: "panelModuleList"
    model: monitor
    modules: PanelKit.extraModules(settings ? settings.menuBarMonitorModules : [])
    compact: true
}
