import QtQuick
import Corvane
import CorvaneTestKit

// The system status page over a fixture machine: a minute of readings, two detail
// snapshots, a few modules chosen for the panels.
Item {
    MonitorPreview {
        id: preview
        Component.onCompleted: {
            settings.menuBarMonitorModules = ["cpu", "network", "trends", "processes"]
            fill(60)
            primeDetails()
        }
    }

    MonitorView {
        anchors.fill: parent
        monitor: preview.monitor
        settings: preview.settings
    }
}
