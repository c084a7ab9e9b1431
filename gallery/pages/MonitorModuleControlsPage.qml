import QtQuick
import QtQuick.Layouts
import Corvane
import CorvaneTestKit

// The panel-content settings card, wide and narrow.
GalleryPageFrame {
    MonitorPreview {
        id: preview
        Component.onCompleted: preview.settings.menuBarMonitorModules = ["storage", "cpu", "trends", "battery"]
    }

    ColumnLayout {
        spacing: 16
        width: 720

        MonitorModuleControls {
            settings: preview.settings
            Layout.fillWidth: true
        }
        MonitorModuleControls {
            settings: preview.settings
            Layout.preferredWidth: 420
        }
    }
}
