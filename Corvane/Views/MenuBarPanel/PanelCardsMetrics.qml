import QtQuick
import QtQuick.Layouts
import Corvane

// The cards layout: a card per chosen metric (CPU, temperature, memory, storage, power,
// network), 10 apart.
ColumnLayout {
    id: layout

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null

    readonly property var parts: PanelKit.layoutParts("cards", settings ? settings.menuBarMonitorModules : [])
    readonly property bool diskLow: monitor ? monitor.isDiskLow : false

    signal openMainWindowRequested()

    objectName: "panelCardsMetrics"
    spacing: 10

    PanelMetricCard {
        objectName: "panelCardsMetrics.cpu"
        Layout.fillWidth: true
        visible: layout.parts.includes("cpuCard")
        icon: "cpu"
        tint: PanelTints.metric("cpu", Skin.palette, false)
        title: Texts.t("CPU 使用")
        value: PanelTexts.cpuPercent(layout.monitor ? layout.monitor.cpuIdle : undefined)
        detail: Texts.f("%lld 核", [PanelKit.processorCount])
        fraction: PanelKit.cpuLoad(layout.monitor ? layout.monitor.cpuIdle : undefined)
    }

    PanelTemperatureCard {
        Layout.fillWidth: true
        visible: layout.parts.includes("temperatureCard")
        monitor: layout.monitor
    }

    PanelMetricCard {
        objectName: "panelCardsMetrics.memory"
        Layout.fillWidth: true
        visible: layout.parts.includes("memoryCard")
        icon: "memorychip"
        tint: PanelTints.metric("memory", Skin.palette, false)
        title: Texts.t("内存")
        value: PanelKit.memoryBytes(layout.monitor ? layout.monitor.memoryAvailable : 0)
        detail: Texts.t("可用") + " · " + Texts.t("共") + " " + PanelKit.memoryBytes(layout.monitor ? layout.monitor.memoryTotal : 0)
        fraction: layout.monitor ? PanelKit.usedFraction(layout.monitor.memoryTotal, layout.monitor.memoryAvailable) : 0
    }

    PanelMetricCard {
        objectName: "panelCardsMetrics.storage"
        Layout.fillWidth: true
        visible: layout.parts.includes("storageCard")
        icon: "internaldrive"
        tint: PanelTints.metric("storage", Skin.palette, layout.diskLow)
        title: Texts.t("存储")
        value: PanelKit.fileBytes(layout.monitor ? layout.monitor.storageAvailable : 0)
        detail: Texts.t("可用") + " · " + Texts.t("共") + " " + PanelKit.fileBytes(layout.monitor ? layout.monitor.storageTotal : 0)
        fraction: layout.monitor ? layout.monitor.storageUsedFraction : 0
    }

    PanelMetricCard {
        objectName: "panelCardsMetrics.power"
        Layout.fillWidth: true
        visible: layout.parts.includes("powerCard")
        icon: "bolt.fill"
        tint: PanelTints.metric("power", Skin.palette, false)
        title: Texts.t("功耗")
        value: PanelKit.power(layout.monitor ? layout.monitor.powerDraw : undefined)
        detail: PanelKit.powerSourceDetail(layout.monitor ? layout.monitor.powerSource : "")
        showsBar: false
    }

    Item {
        objectName: "panelCardsMetrics.network"
        Layout.fillWidth: true
        visible: layout.parts.includes("networkCard")
        implicitHeight: networkRow.implicitHeight + 20

        PanelCardBackground {
            anchors.fill: parent
            cornerRadius: 10
        }

        PanelNetworkRow {
            id: networkRow
            anchors.fill: parent
            anchors.margins: 10
            monitor: layout.monitor
            onOpenMainWindowRequested: layout.openMainWindowRequested()
        }
    }
}
