import QtQuick
import Corvane
import CorvaneTestKit

// The scan rules page with two folder rules (one off, one off the 30-day grid), two
// exclusions and a switched-off built-in rule.
Item {
    implicitHeight: view.implicitHeight

    ShellPreview {
        id: preview
        content: "junk"
        Component.onCompleted: {
            const settings = preview.shell.settings
            settings.customScanRules = [
                {id: "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", path: "/home/user/Downloads/old-installers", minAgeDays: 30, enabled: true},
                {id: "1F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", path: "/home/user/Projects/build/output/with/a/rather/long/path/that/does/not/fit", minAgeDays: 45, enabled: false},
            ]
            settings.scanExclusions = [
                {id: "2F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", path: "/home/user/Music", includesSubdirectories: true},
                {id: "3F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", path: "/home/user/notes.txt", includesSubdirectories: false},
            ]
            settings.disabledBuiltinRules = ["preview.logs", "rule.that.is.gone"]
        }
    }

    ScanRulesView {
        id: view
        anchors.fill: parent
        settings: preview.shell.settings
        scanController: preview.shell.scanController
    }
}
