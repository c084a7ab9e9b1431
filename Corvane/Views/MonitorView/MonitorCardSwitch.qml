import QtQuick
import Corvane

// The switch under a monitor card that puts its module into the drop-down panels.
SkinSwitch {
    id: toggle

    required property string module
    required property AppSettings settings

    objectName: "monitor.toggle." + module
    text: Texts.t("在托盘面板显示")
    font.pixelSize: Skin.style.size.secondary
    leftPadding: 4
    rightPadding: 4
    checked: shown
    // The setting stays the one truth: a click writes it and the switch follows it again.
    // Qt 6.4's qmllint knows no array methods on string lists.
    // qmllint disable type
    readonly property bool shown: settings !== null && settings.menuBarMonitorModules.indexOf(module) >= 0
    // qmllint enable type
    onToggled: {
        if (!settings)
            return
        settings.menuBarMonitorModules = MonitorModuleCatalog.toggled(settings.menuBarMonitorModules, module, checked)
        checked = Qt.binding(() => toggle.shown)
    }
}
