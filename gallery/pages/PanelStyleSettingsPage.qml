import QtQuick
import Corvane
import CorvaneTestKit

// The menu-bar panel page with the ring style chosen.
Item {
    ShellPreview { id: preview }

    Component.onCompleted: preview.shell.settings.panelStyle = "ring"

    MenuBarPanelSettingsView {
        anchors.fill: parent
        settings: preview.shell.settings
    }
}
