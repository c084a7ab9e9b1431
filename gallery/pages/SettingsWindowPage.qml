import QtQuick
import Corvane
import CorvaneTestKit

// The settings window as it opens, 560 × 640, over an empty configuration.
Item {
    ShellPreview {
        id: preview
    }

    SettingsView {
        anchors.fill: parent
        settings: preview.shell.settings
        scanController: preview.shell.scanController
        accessState: preview.shell.fullDiskAccessState
        accessActions: true
    }
}
