import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The drop-down panel of the eva skin (style cards): a warning-striped control terminal with
// metric cards, power line, network and VPN cards between hazard rules, the chosen extra
// modules, the quick scan and the footer, under scan lines, an outline and corner brackets.
// Its colours are its own; every shape is a plain rectangle.
Item {
    id: panel

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null
    // The application shell, whose window actions the panel's buttons call when it is set.
    property var shell: null

    readonly property color bg: Qt.rgba(0.035, 0.03, 0.022, 1)
    readonly property color panelColor: Qt.rgba(0.075, 0.06, 0.04, 1)
    readonly property color orange: Qt.rgba(1.0, 0.42, 0.0, 1)
    readonly property color amber: Qt.rgba(1.0, 0.72, 0.0, 1)
    readonly property color hazard: Qt.rgba(1.0, 0.83, 0.0, 1)
    readonly property color green: Qt.rgba(0.45, 1.0, 0.1, 1)
    readonly property color red: Qt.rgba(1.0, 0.2, 0.12, 1)
    readonly property color textColor: Qt.rgba(0.95, 0.92, 0.85, 1)
    readonly property color dim: Qt.rgba(0.55, 0.48, 0.38, 1)

    readonly property var modules: settings ? settings.menuBarMonitorModules : []
    readonly property bool diskLow: monitor ? monitor.isDiskLow : false
    readonly property var idle: monitor ? monitor.cpuIdle : undefined
    readonly property var celsius: monitor ? monitor.cpuTemperature : undefined
    readonly property color temperatureColor: [dim, amber, orange, red][PanelKit.temperatureLevel(celsius)]
    readonly property var figures: monitor ? PanelKit.eva(idle, celsius, monitor.memoryAvailable, monitor.memoryTotal,
                                                          monitor.storageAvailable, monitor.storageTotal, monitor.powerDraw,
                                                          diskLow)
                                           : PanelKit.eva(undefined, undefined, 0, 0, 0, 0, undefined, false)
    readonly property bool vpnConnected: monitor ? monitor.vpnConnected : false
    readonly property var vpn: monitor ? PanelKit.vpn(monitor.vpnConnected, monitor.vpnInterfaces, monitor.vpnReceived,
                                                      monitor.vpnSent, monitor.vpnDownloadRate, monitor.vpnUploadRate,
                                                      monitor.vpnStartedAt)
                                       : PanelKit.vpn(false, [], 0, 0, 0, 0, undefined)
    readonly property bool scanning: scanModel ? scanModel.isScanning : false

    signal openMainWindowRequested()
    signal openSettingsRequested()
    signal quitRequested()

    onOpenMainWindowRequested: if (shell) shell.openMainWindowFromPanel()
    onOpenSettingsRequested: if (shell) shell.openSettingsFromPanel()
    onQuitRequested: if (shell) shell.quit()

    objectName: "evaPanel"
    implicitWidth: 340
    implicitHeight: content.implicitHeight + 28

    component Mono: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
    }

    component LinkButton: AbstractButton {
        id: link
        property color tint
        property real pixelSize: 9
        property bool bold: false
        hoverEnabled: true
        implicitWidth: linkText.implicitWidth
        implicitHeight: linkText.implicitHeight
        contentItem: Text {
            id: linkText
            text: link.text
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: link.pixelSize
            font.bold: link.bold
            font.underline: link.hovered
            color: link.tint
        }
    }

    component FooterButton: AbstractButton {
        id: footerButton
        property string symbol
        property string help
        hoverEnabled: true
        implicitWidth: 34
        implicitHeight: 22
        Accessible.name: help
        background: Rectangle {
            color: panel.panelColor
            border.color: SkinKit.fade(panel.orange, 0.4)
            border.width: 0.8
        }
        contentItem: Item {
            SkinSymbol { anchors.centerIn: parent; name: footerButton.symbol; size: 11; color: panel.orange }
        }
        SkinToolTip { visible: footerButton.hovered; text: footerButton.help }
    }

    component HazardRule: HazardStrip {
        Layout.fillWidth: true
        implicitHeight: 4
        ground: SkinKit.fade(panel.hazard, 0.9)
        stripe: "black"
        period: 8
        stripeWidth: 3
    }

    Rectangle {
        anchors.fill: parent
        color: panel.bg
    }
    PanelGlow {
        anchors.fill: parent
        center: Qt.point(width / 2, 0)
        color: SkinKit.fade(panel.orange, 0.1)
        startRadius: 20
        endRadius: 360
    }

    // The hazard band along the very top, over the content padding.
    HazardStrip {
        objectName: "evaPanel.hazardBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 7
        ground: panel.hazard
        stripe: "black"
        period: 11
        stripeWidth: 5
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 14
        anchors.topMargin: 7 + 10
        spacing: 0

        // Header.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 10
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Mono { Layout.alignment: Qt.AlignBaseline; text: "CORVANE"; font.pixelSize: 17; font.weight: Font.Black; color: panel.textColor }
                Mono { Layout.alignment: Qt.AlignBaseline; text: "// SYNC TERMINAL"; font.pixelSize: 9; font.bold: true; color: panel.orange }
                Item { Layout.fillWidth: true }
                Rectangle { width: 5; height: 5; radius: 2.5; color: panel.diskLow ? panel.red : panel.green }
                Mono {
                    objectName: "evaPanel.state"
                    Layout.alignment: Qt.AlignBaseline
                    text: panel.diskLow ? "ALERT" : "STANDBY"
                    font.pixelSize: 9
                    font.bold: true
                    color: panel.diskLow ? panel.red : panel.green
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Mono { text: "TERMINAL 01"; font.pixelSize: 8; font.bold: true; color: panel.dim }
                Mono {
                    objectName: "evaPanel.pattern"
                    text: panel.figures.pattern
                    font.pixelSize: 8
                    color: panel.diskLow ? panel.orange : SkinKit.fade(panel.green, 0.8)
                }
                Item { Layout.fillWidth: true }
                Mono { objectName: "evaPanel.sync"; text: panel.figures.sync; font.pixelSize: 8; font.bold: true; color: panel.amber }
            }
        }

        EVAMetricCard {
            objectName: "evaPanel.cpu"
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            visible: panel.modules.includes("cpu")
            title: "CPU / PULSE"
            value: panel.figures.cpu
            unit: "%"
            note: PanelKit.processorCount + "C"
            tint: panel.amber
            fraction: PanelKit.skinnedCpuLoad(panel.idle)
            panelColor: panel.panelColor; orange: panel.orange; green: panel.green; red: panel.red; dimColor: panel.dim
        }
        EVAMetricCard {
            objectName: "evaPanel.temperature"
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            visible: panel.modules.includes("cpu")
            title: "CPU / TEMP"
            value: panel.figures.temperature
            unit: "°C"
            note: PanelKit.temperatureStatus(panel.celsius)
            tint: panel.temperatureColor
            fraction: PanelKit.temperatureFraction(panel.celsius)
            alert: panel.figures.temperatureAlert
            panelColor: panel.panelColor; orange: panel.orange; green: panel.green; red: panel.red; dimColor: panel.dim
        }
        EVAMetricCard {
            objectName: "evaPanel.memory"
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            visible: panel.modules.includes("memory")
            title: "MEM / LOAD"
            value: panel.figures.memory
            unit: "GB"
            note: panel.figures.memoryTotal
            tint: panel.orange
            fraction: panel.monitor ? PanelKit.usedFraction(panel.monitor.memoryTotal, panel.monitor.memoryAvailable) : 0
            panelColor: panel.panelColor; orange: panel.orange; green: panel.green; red: panel.red; dimColor: panel.dim
        }
        EVAMetricCard {
            objectName: "evaPanel.disk"
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            visible: panel.modules.includes("storage")
            title: "DISK / VOL"
            value: panel.figures.disk
            unit: "GB"
            note: panel.figures.diskTotal
            tint: panel.diskLow ? panel.red : panel.hazard
            fraction: panel.monitor ? PanelKit.usedFraction(panel.monitor.storageTotal, panel.monitor.storageAvailable) : 0
            alert: panel.diskLow
            panelColor: panel.panelColor; orange: panel.orange; green: panel.green; red: panel.red; dimColor: panel.dim
        }

        // Power line.
        Rectangle {
            objectName: "evaPanel.power"
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            visible: panel.modules.includes("power")
            implicitHeight: powerRow.implicitHeight + 14
            color: panel.panelColor
            border.color: SkinKit.fade(panel.orange, 0.28)
            border.width: 0.8
            RowLayout {
                id: powerRow
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                anchors.topMargin: 7
                anchors.bottomMargin: 7
                spacing: 6
                Mono { Layout.alignment: Qt.AlignBaseline; text: "PWR / DRAW"; font.pixelSize: 9; font.bold: true; color: panel.orange }
                Item { Layout.fillWidth: true }
                Mono { objectName: "evaPanel.powerValue"; Layout.alignment: Qt.AlignBaseline; text: panel.figures.power; font.pixelSize: 16; font.bold: true; color: panel.amber }
                Mono { Layout.alignment: Qt.AlignBaseline; text: "W"; font.pixelSize: 9; font.bold: true; color: panel.dim }
                Mono { Layout.alignment: Qt.AlignBaseline; text: "ADAPTER"; font.pixelSize: 8; color: panel.dim }
            }
        }

        HazardRule {
            Layout.topMargin: 10
            Layout.bottomMargin: 10
        }

        // Network.
        Rectangle {
            objectName: "evaPanel.network"
            Layout.fillWidth: true
            Layout.bottomMargin: 7
            visible: panel.modules.includes("network")
            implicitHeight: netColumn.implicitHeight + 16
            color: panel.panelColor
            border.color: SkinKit.fade(panel.orange, 0.22)
            border.width: 0.8
            ColumnLayout {
                id: netColumn
                anchors.fill: parent
                anchors.margins: 8
                spacing: 5
                RowLayout {
                    Layout.fillWidth: true
                    Mono { text: "NET / UPLINK"; font.pixelSize: 9; font.bold: true; color: panel.orange }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        objectName: "evaPanel.details"
                        text: Texts.t("详情")
                        tint: panel.amber
                        onClicked: panel.openMainWindowRequested()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Row {
                        spacing: 3
                        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.down"; size: 11; color: panel.amber }
                        Mono { objectName: "evaPanel.download"; text: PanelTexts.compactRate(panel.monitor ? panel.monitor.downloadRate : 0) + "/s"; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.amber }
                    }
                    Row {
                        spacing: 3
                        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.up"; size: 11; color: panel.orange }
                        Mono { objectName: "evaPanel.upload"; text: PanelTexts.compactRate(panel.monitor ? panel.monitor.uploadRate : 0) + "/s"; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.orange }
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        // VPN.
        Rectangle {
            objectName: "evaPanel.vpn"
            Layout.fillWidth: true
            visible: panel.modules.includes("vpn")
            implicitHeight: vpnColumn.implicitHeight
            color: panel.panelColor
            border.color: SkinKit.fade(panel.orange, 0.28)
            border.width: 0.8
            ColumnLayout {
                id: vpnColumn
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: vpnTitle.implicitHeight + 8
                    color: Qt.rgba(0, 0, 0, 0.45)
                    RowLayout {
                        id: vpnTitle
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        anchors.topMargin: 4
                        anchors.bottomMargin: 4
                        Mono { text: "LINK / VPN"; font.pixelSize: 9; font.bold: true; color: panel.orange }
                        Rectangle { Layout.leftMargin: 2; width: 5; height: 5; radius: 2.5; color: panel.vpnConnected ? panel.green : panel.dim }
                        Mono {
                            objectName: "evaPanel.vpnState"
                            text: panel.vpnConnected ? "STABLE" : "NO LINK"
                            font.pixelSize: 8
                            font.bold: true
                            color: panel.vpnConnected ? panel.green : panel.dim
                        }
                        Mono { visible: panel.vpnConnected; text: panel.vpn.firstInterface; font.pixelSize: 8; color: panel.dim }
                        Item { Layout.fillWidth: true }
                        LinkButton {
                            objectName: "evaPanel.vpnReset"
                            visible: panel.vpn.showsDetails
                            text: "RESET"
                            tint: panel.amber
                            pixelSize: 8
                            bold: true
                            onClicked: panel.monitor.resetVPNStatistics()
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 5

                    RowLayout {
                        Layout.fillWidth: true
                        visible: panel.vpn.showsDetails
                        Mono { objectName: "evaPanel.vpnReceived"; text: "↓ " + panel.vpn.receivedShort; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.green }
                        Mono { objectName: "evaPanel.vpnSent"; text: "↑ " + panel.vpn.sentShort; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.amber }
                        Item { Layout.fillWidth: true }
                        Mono { text: panel.vpnConnected ? panel.vpn.rateLine : "ARCHIVE"; font.pixelSize: 9; color: panel.dim }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: panel.vpn.showsDetails
                        Mono { visible: panel.vpn.startedAt.length > 0; text: "T SINCE " + panel.vpn.startedAt; font.pixelSize: 8; color: panel.dim }
                        Item { Layout.fillWidth: true }
                        Mono {
                            text: panel.vpnConnected ? "FLOW // NORMAL" : "ARCHIVE // KEPT"
                            font.pixelSize: 8
                            color: panel.vpnConnected ? SkinKit.fade(panel.green, 0.8) : panel.dim
                        }
                    }
                    Mono {
                        objectName: "evaPanel.vpnOffline"
                        visible: !panel.vpn.showsDetails
                        text: "TUNNEL OFFLINE"
                        font.pixelSize: 10
                        color: panel.dim
                    }
                }
            }
        }

        HazardRule {
            Layout.topMargin: 10
        }

        PanelModuleList {
            Layout.fillWidth: true
            Layout.topMargin: visible ? 10 : 0
            monitor: panel.monitor
            settings: panel.settings
        }

        // Scan row.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 10

            AbstractButton {
                objectName: "evaPanel.scan"
                enabled: panel.scanning || (panel.scanModel !== null && panel.scanModel.ruleCount > 0)
                opacity: enabled ? 1 : 0.45
                implicitWidth: scanLabel.implicitWidth + 28
                implicitHeight: scanLabel.implicitHeight + 14
                onClicked: PanelKit.toggleQuickScan(panel.scanModel, panel.settings)
                background: Rectangle {
                    color: panel.hazard
                    border.color: panel.orange
                    border.width: 1
                }
                contentItem: Item {
                    Row {
                        id: scanLabel
                        anchors.centerIn: parent
                        spacing: 6
                        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: panel.scanning ? "stop.fill" : "play.fill"; size: 10; color: "black" }
                        Mono {
                            objectName: "evaPanel.scanTitle"
                            text: panel.scanning ? Texts.t("取消扫描") : Texts.t("启动扫描")
                            font.pixelSize: 12
                            font.bold: true
                            color: "black"
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Mono { text: "EXECUTE"; font.pixelSize: 8; font.bold: true; color: panel.orange }
                Mono {
                    objectName: "evaPanel.scanStatus"
                    Layout.fillWidth: true
                    text: panel.scanModel ? PanelKit.scanStatus("eva", panel.scanning, panel.scanModel.hasProgress,
                                                                panel.scanModel.currentRuleTitle, panel.scanModel.lastScanDate,
                                                                panel.scanModel.itemCount, panel.scanModel.totalBytes)
                                          : "待命"
                    font.pixelSize: 9
                    color: panel.dim
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 8
            FooterButton { objectName: "evaPanel.openWindow"; symbol: "macwindow"; help: "打开主窗口"; onClicked: panel.openMainWindowRequested() }
            FooterButton { objectName: "evaPanel.openSettings"; symbol: "gearshape"; help: "设置"; onClicked: panel.openSettingsRequested() }
            Item { Layout.fillWidth: true }
            FooterButton { objectName: "evaPanel.quit"; symbol: "power"; help: "退出 Corvane"; onClicked: panel.quitRequested() }
        }
    }

    PanelLines {
        anchors.fill: parent
        rowStep: 4
        color: Qt.rgba(0, 0, 0, 0.16)
        lineWidth: 1
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: SkinKit.fade(panel.orange, 0.35)
        border.width: 1
    }
    PanelCornerBrackets {
        anchors.fill: parent
        anchors.margins: 3
        arm: 10
        lineWidth: 1.5
        color: SkinKit.fade(panel.hazard, 0.8)
    }
}
