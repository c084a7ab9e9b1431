import QtQuick
import Corvane

// The extra monitor modules chosen for the panel, compact; empty with only metric modules.
// Set `monitor` and `settings`.
MonitorModulesView {
    objectName: "panelModuleList"
    modules: PanelKit.extraModules(settings ? settings.menuBarMonitorModules : [])
    compact: true
}
