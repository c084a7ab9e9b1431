import QtQuick
import Corvane
import CorvaneTestKit

// The drop-down panel while a quick scan runs: the scan of the fixture home held in its last
// stage, so the progress card (classic) or the cancel button, rule and log button (the other
// skins) can be seen.
Item {
    id: frame

    readonly property bool galleryReady: preview.shell.scanController.phase === ScanController.Scanning
                                         && preview.shell.scanController.completedRules > 0

    implicitHeight: panel.height + 40

    ShellPreview {
        id: preview
        content: "junk"
        holdsScans: true
    }

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.windowBackground
    }

    MenuBarPanel {
        id: panel
        x: 20
        y: 20
        monitor: preview.shell.monitor
        settings: preview.shell.settings
        scanController: preview.shell.scanController
        screenHeight: 900
        Component.onCompleted: {
            preview.shell.settings.menuBarMonitorModules = ["cpu"]
            panel.model.startQuickScan()
        }
    }
}
