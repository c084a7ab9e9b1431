import QtQuick
import Corvane
import CorvaneTestKit

// The drop-down panel's standard frame: before any scan in the cards style, and after a
// scan of the fixture home in the list style.
Item {
    id: frame

    implicitHeight: Math.max(fresh.height, scanned.height) + 40

    ShellPreview {
        id: freshShell
    }
    ShellPreview {
        id: scannedShell
        content: "junk"
        Component.onCompleted: {
            scannedShell.shell.settings.panelStyle = "list";
            scannedShell.scanNow();
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Skin.palette.windowBackground
    }

    Row {
        x: 20
        y: 20
        spacing: 24

        MenuBarPanel {
            id: fresh
            monitor: freshShell.shell.monitor
            settings: freshShell.shell.settings
            scanController: freshShell.shell.scanController
            screenHeight: 900
        }
        MenuBarPanel {
            id: scanned
            monitor: scannedShell.shell.monitor
            settings: scannedShell.shell.settings
            scanController: scannedShell.shell.scanController
            screenHeight: 900
        }
    }
}
