pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The compact layout: a row of chips (CPU, free memory, free storage, power), the
// temperature card and the network row.
ColumnLayout {
    id: layout

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null

    readonly property var parts: PanelKit.layoutParts("compact", settings ? settings.menuBarMonitorModules : [])
    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans

    signal openMainWindowRequested()

    objectName: "panelCompactMetrics"
    spacing: 12

    component Chip: Item {
        id: chip
        property string icon
        property color tint
        property string text
        implicitWidth: chipRow.implicitWidth + 16
        implicitHeight: chipRow.implicitHeight + 10
        PanelChipBackground { anchors.fill: parent }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 4
            SkinSymbol {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.icon
                size: 10
                color: chip.tint
            }
            Text {
                objectName: "panelCompactMetrics.chipText"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                font.family: layout.family
                font.pixelSize: Skin.style.text.caption.size
                font.weight: Font.Medium
                color: Skin.palette.label
            }
        }
    }

    Row {
        objectName: "panelCompactMetrics.chips"
        visible: layout.parts.includes("chips")
        spacing: 6

        Chip {
            objectName: "panelCompactMetrics.cpu"
            visible: layout.parts.includes("cpuChip")
            icon: "cpu"
            tint: PanelTints.metric("cpu", Skin.palette, false)
            text: PanelTexts.cpuPercent(layout.monitor ? layout.monitor.cpuIdle : undefined)
        }
        Chip {
            objectName: "panelCompactMetrics.memory"
            visible: layout.parts.includes("memoryChip")
            icon: "memorychip"
            tint: PanelTints.metric("memory", Skin.palette, false)
            text: PanelTexts.compactBytes(layout.monitor ? layout.monitor.memoryAvailable : 0)
        }
        Chip {
            objectName: "panelCompactMetrics.storage"
            visible: layout.parts.includes("storageChip")
            icon: "internaldrive"
            tint: PanelTints.metric("storage", Skin.palette, layout.monitor ? layout.monitor.isDiskLow : false)
            text: PanelTexts.compactBytes(layout.monitor ? layout.monitor.storageAvailable : 0)
        }
        Chip {
            objectName: "panelCompactMetrics.power"
            visible: layout.parts.includes("powerChip")
            icon: "bolt.fill"
            tint: PanelTints.metric("powerChip", Skin.palette, false)
            text: PanelKit.power(layout.monitor ? layout.monitor.powerDraw : undefined)
        }
    }

    PanelTemperatureCard {
        Layout.fillWidth: true
        visible: layout.parts.includes("temperatureCard")
        monitor: layout.monitor
    }

    PanelNetworkRow {
        objectName: "panelCompactMetrics.network"
        Layout.fillWidth: true
        visible: layout.parts.includes("network")
        monitor: layout.monitor
        onOpenMainWindowRequested: layout.openMainWindowRequested()
    }
}
