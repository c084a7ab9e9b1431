import QtQuick
import Corvane
import CorvaneTestKit

// The settings window's whole content: two compare folders, the alert on, a stored age of 0.
Item {
    implicitHeight: view.implicitHeight

    ShellPreview {
        id: preview
        Component.onCompleted: {
            const settings = preview.shell.settings
            settings.duplicateRoots = ["/home/user/Pictures", "/home/user/Downloads/very/long/path/of/archives/from/an/old/backup/disk"]
            settings.diskAlertEnabled = true
            settings.largeFileMinAgeDays = 0
            settings.menuBarMetric = "storage"
        }
    }

    SettingsView {
        id: view
        anchors.fill: parent
        settings: preview.shell.settings
        scanController: preview.shell.scanController
        accessState: preview.shell.fullDiskAccessState
        accessActions: true
    }
}
