import QtQuick
import QtQuick.Layouts
import Corvane

// The list layout: plain rows without cards (CPU, temperature, memory, storage, power), then
// the network row under a divider.
ColumnLayout {
    id: layout

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null

    readonly property var parts: PanelKit.layoutParts("list", settings ? settings.menuBarMonitorModules : [])
    readonly property var idle: monitor ? monitor.cpuIdle : undefined
    readonly property var celsius: monitor ? monitor.cpuTemperature : undefined

    signal openMainWindowRequested()

    objectName: "panelListMetrics"
    spacing: 0

    PanelListRow {
        objectName: "panelListMetrics.cpu"
        Layout.fillWidth: true
        visible: layout.parts.includes("cpuRow")
        icon: "cpu"
        tint: PanelTints.metric("cpu", Skin.palette, false)
        title: Texts.t("CPU 使用")
        value: PanelTexts.cpuPercent(layout.idle)
        detail: Texts.f("%lld 核", [PanelKit.processorCount])
        fraction: PanelKit.cpuLoad(layout.idle)
    }
    PanelListRow {
        objectName: "panelListMetrics.temperature"
        Layout.fillWidth: true
        visible: layout.parts.includes("temperatureRow")
        icon: "thermometer.medium"
        tint: PanelTints.temperature(layout.celsius, Skin.palette)
        title: Texts.t("CPU 温度")
        value: PanelTexts.temperature(layout.celsius)
        detail: PanelKit.temperatureStatus(layout.celsius)
        fraction: PanelKit.temperatureFraction(layout.celsius)
    }
    PanelListRow {
        objectName: "panelListMetrics.memory"
        Layout.fillWidth: true
        visible: layout.parts.includes("memoryRow")
        icon: "memorychip"
        tint: PanelTints.metric("memory", Skin.palette, false)
        title: Texts.t("内存")
        value: PanelKit.memoryBytes(layout.monitor ? layout.monitor.memoryAvailable : 0)
        detail: Texts.t("共") + " " + PanelKit.memoryBytes(layout.monitor ? layout.monitor.memoryTotal : 0)
        fraction: layout.monitor ? PanelKit.usedFraction(layout.monitor.memoryTotal, layout.monitor.memoryAvailable) : 0
    }
    PanelListRow {
        objectName: "panelListMetrics.storage"
        Layout.fillWidth: true
        visible: layout.parts.includes("storageRow")
        icon: "internaldrive"
        tint: PanelTints.metric("storage", Skin.palette, layout.monitor ? layout.monitor.isDiskLow : false)
        title: Texts.t("存储")
        value: PanelKit.fileBytes(layout.monitor ? layout.monitor.storageAvailable : 0)
        detail: Texts.t("共") + " " + PanelKit.fileBytes(layout.monitor ? layout.monitor.storageTotal : 0)
        fraction: layout.monitor ? layout.monitor.storageUsedFraction : 0
    }
    PanelListRow {
        objectName: "panelListMetrics.power"
        Layout.fillWidth: true
        visible: layout.parts.includes("powerRow")
        icon: "bolt.fill"
        tint: PanelTints.metric("power", Skin.palette, false)
        title: Texts.t("功耗")
        value: PanelKit.power(layout.monitor ? layout.monitor.powerDraw : undefined)
        detail: PanelKit.powerSourceDetail(layout.monitor ? layout.monitor.powerSource : "")
        showsBar: false
    }
    Rectangle {
        objectName: "panelListMetrics.networkDivider"
        Layout.fillWidth: true
        visible: layout.parts.includes("networkDivider")
        implicitHeight: 1
        color: Skin.palette.separator
    }
    PanelNetworkRow {
        objectName: "panelListMetrics.network"
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        visible: layout.parts.includes("network")
        monitor: layout.monitor
        onOpenMainWindowRequested: layout.openMainWindowRequested()
    }
}
