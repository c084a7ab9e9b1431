pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The ring layout: one card with the CPU gauge and a side column (rates, memory, storage,
// power, with dividers between the groups), then the temperature card.
ColumnLayout {
    id: layout

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null

    readonly property var parts: PanelKit.layoutParts("ring", settings ? settings.menuBarMonitorModules : [])
    readonly property bool classic: Skin.style.panelDesign === SkinStyle.PlainPanel
    readonly property string family: Skin.style.fonts.monospacedPage ? Fonts.mono : Fonts.sans
    readonly property var idle: monitor ? monitor.cpuIdle : undefined
    readonly property color networkTint: PanelTints.metric("network", Skin.palette, false)

    signal openMainWindowRequested()

    objectName: "panelRingMetrics"
    spacing: 10

    component RateLine: RowLayout {
        id: line
        property string symbol
        property real rate
        spacing: 6
        SkinSymbol { name: line.symbol; size: Skin.style.text.callout.size; color: layout.networkTint }
        Text {
            text: PanelKit.rate(line.rate)
            textFormat: Text.PlainText
            font.family: layout.family
            font.pixelSize: Skin.style.text.callout.size
            font.weight: Skin.style.text.callout.weight
            color: Skin.palette.label
        }
        Item { Layout.fillWidth: true }
    }

    component UsageBlock: ColumnLayout {
        id: block
        property string title
        property string amounts
        property real fraction
        property color tint
        spacing: 3
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: block.title
                textFormat: Text.PlainText
                font.family: layout.family
                font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
                color: Skin.palette.secondaryLabel
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "panelRingMetrics.amounts"
                text: block.amounts
                textFormat: Text.PlainText
                font.family: layout.family
                font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
                color: Skin.palette.label
            }
        }
        PanelBar {
            Layout.fillWidth: true
            value: block.fraction
            tint: block.tint
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Skin.palette.separator
    }

    Item {
        objectName: "panelRingMetrics.card"
        Layout.fillWidth: true
        implicitHeight: Math.max(ringRow.implicitHeight, 0) + 24

        PanelCardBackground {
            anchors.fill: parent
            cornerRadius: 12
        }

        RowLayout {
            id: ringRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 16

            Item {
                objectName: "panelRingMetrics.gauge"
                visible: layout.parts.includes("gauge")
                Layout.preferredWidth: 92
                Layout.preferredHeight: 92

                // The line is centred on the gauge's circle, so half of it lies outside the frame.
                PanelRing {
                    anchors.fill: parent
                    anchors.margins: -lineWidth / 2
                    fraction: PanelKit.cpuLoad(layout.idle)
                    color: PanelTints.metric("cpu", Skin.palette, false)
                    trackColor: SkinKit.fade(Skin.palette.label, 0.12)
                    lineWidth: 8
                }

                Column {
                    anchors.centerIn: parent
                    Text {
                        objectName: "panelRingMetrics.cpu"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: PanelTexts.cpuPercent(layout.idle)
                        textFormat: Text.PlainText
                        font.family: layout.family
                        font.pixelSize: Skin.style.text.title3.size
                        font.bold: true
                        color: Skin.palette.label
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "CPU"
                        textFormat: Text.PlainText
                        font.family: layout.family
                        font.pixelSize: Skin.style.text.caption2.size
                        font.weight: Skin.style.text.caption2.weight
                        color: Skin.palette.secondaryLabel
                    }
                }
            }

            ColumnLayout {
                objectName: "panelRingMetrics.side"
                visible: layout.parts.includes("sideColumn")
                Layout.fillWidth: true
                spacing: 8

                RateLine {
                    objectName: "panelRingMetrics.download"
                    Layout.fillWidth: true
                    visible: layout.parts.includes("download")
                    symbol: "arrow.down"
                    rate: layout.monitor ? layout.monitor.downloadRate : 0
                }
                RateLine {
                    objectName: "panelRingMetrics.upload"
                    Layout.fillWidth: true
                    visible: layout.parts.includes("upload")
                    symbol: "arrow.up"
                    rate: layout.monitor ? layout.monitor.uploadRate : 0
                }
                Divider {
                    objectName: "panelRingMetrics.networkDivider"
                    visible: layout.parts.includes("networkDivider")
                }
                UsageBlock {
                    objectName: "panelRingMetrics.memory"
                    Layout.fillWidth: true
                    visible: layout.parts.includes("memory")
                    title: Texts.t("内存")
                    amounts: layout.monitor ? PanelKit.memoryAmount(layout.monitor.memoryAvailable, layout.classic) + " / "
                                              + PanelKit.memoryAmount(layout.monitor.memoryTotal, layout.classic) : ""
                    fraction: layout.monitor ? PanelKit.usedFraction(layout.monitor.memoryTotal, layout.monitor.memoryAvailable) : 0
                    tint: PanelTints.metric("memory", Skin.palette, false)
                }
                UsageBlock {
                    objectName: "panelRingMetrics.storage"
                    Layout.fillWidth: true
                    visible: layout.parts.includes("storage")
                    title: Texts.t("存储")
                    amounts: layout.monitor ? PanelKit.storageAmount(layout.monitor.storageAvailable, layout.classic) + " / "
                                              + PanelKit.storageAmount(layout.monitor.storageTotal, layout.classic) : ""
                    fraction: layout.monitor ? layout.monitor.storageUsedFraction : 0
                    tint: PanelTints.metric("storage", Skin.palette, layout.monitor ? layout.monitor.isDiskLow : false)
                }
                Divider {
                    objectName: "panelRingMetrics.powerDivider"
                    visible: layout.parts.includes("powerDivider")
                }
                RowLayout {
                    objectName: "panelRingMetrics.power"
                    Layout.fillWidth: true
                    visible: layout.parts.includes("power")
                    spacing: 6
                    SkinSymbol { name: "bolt.fill"; size: 9; color: PanelTints.metric("power", Skin.palette, false) }
                    Text {
                        text: Texts.t("功耗")
                        textFormat: Text.PlainText
                        font.family: layout.family
                        font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
                        color: Skin.palette.secondaryLabel
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: PanelKit.power(layout.monitor ? layout.monitor.powerDraw : undefined)
                        textFormat: Text.PlainText
                        font.family: layout.family
                        font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
                        color: Skin.palette.label
                    }
                }
            }

            Item {
                // Keeps the card's height when it holds nothing.
                visible: !layout.parts.includes("gauge") && !layout.parts.includes("sideColumn")
                Layout.fillWidth: true
            }
        }
    }

    PanelTemperatureCard {
        Layout.fillWidth: true
        visible: layout.parts.includes("temperatureCard")
        monitor: layout.monitor
    }
}
