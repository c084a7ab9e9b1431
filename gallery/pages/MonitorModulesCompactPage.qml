import QtQuick
import Corvane
import CorvaneTestKit

// The compact modules view of the drop-down panels, over the fixture machine.
GalleryPageFrame {
    MonitorPreview {
        id: preview
        withoutBattery: true
        Component.onCompleted: {
            fill(60)
            primeDetails()
        }
    }

    MonitorModulesView {
        width: 340
        monitor: preview.monitor
        modules: ["cpu", "trends", "processes", "battery", "diskActivity"]
        compact: true
    }
}
