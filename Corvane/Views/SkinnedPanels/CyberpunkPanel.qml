import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// The drop-down panel of the cyberpunk skin (style cards): a neon console with metric cards,
// power, network and VPN cards, the chosen extra modules, the quick scan and the footer, over
// a grid and under scan lines and corner brackets. Its colours are its own.
Item {
    id: panel

    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null
    // The application shell, whose window actions the panel's buttons call when it is set.
    property var shell: null

    readonly property color bg: Qt.rgba(0.02, 0.025, 0.04, 1)
    readonly property color panelColor: Qt.rgba(0.04, 0.06, 0.09, 1)
    readonly property color cyan: Qt.rgba(0.0, 0.9, 1.0, 1)
    readonly property color magenta: Qt.rgba(1.0, 0.18, 0.58, 1)
    readonly property color yellow: Qt.rgba(0.97, 1.0, 0.24, 1)
    readonly property color green: Qt.rgba(0.22, 1.0, 0.08, 1)
    readonly property color textColor: Qt.rgba(0.85, 0.97, 1.0, 1)
    readonly property color dim: Qt.rgba(0.36, 0.52, 0.58, 1)

    readonly property var modules: settings ? settings.menuBarMonitorModules : []
    readonly property bool diskLow: monitor ? monitor.isDiskLow : false
    readonly property var idle: monitor ? monitor.cpuIdle : undefined
    readonly property var celsius: monitor ? monitor.cpuTemperature : undefined
    readonly property color temperatureColor: [dim, cyan, yellow, magenta][PanelKit.temperatureLevel(celsius)]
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

    objectName: "cyberpunkPanel"
    implicitWidth: 340
    implicitHeight: content.implicitHeight + 28

    component Mono: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
    }

    component LinkButton: AbstractButton {
        id: link
        property color tint
        property real pixelSize: 10
        hoverEnabled: true
        implicitWidth: linkText.implicitWidth
        implicitHeight: linkText.implicitHeight
        contentItem: Text {
            id: linkText
            text: link.text
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: link.pixelSize
            font.underline: link.hovered
            color: link.tint
        }
    }

    component FooterButton: AbstractButton {
        id: footerButton
        property string symbol
        property string help
        hoverEnabled: true
        implicitWidth: 32
        implicitHeight: 22
        Accessible.name: help
        background: SkinSurface {
            shape: SkinSurface.Chamfer
            cut: 5
            fills: [panel.panelColor]
            stroke: SkinKit.fade(panel.cyan, 0.3)
            strokeWidth: 0.5
        }
        contentItem: Item {
            SkinSymbol { anchors.centerIn: parent; name: footerButton.symbol; size: 11; color: panel.cyan }
        }
        SkinToolTip { visible: footerButton.hovered; text: footerButton.help }
    }

    // Backdrop: background colour, grid and a cyan glow from the top-leading corner.
    Rectangle {
        anchors.fill: parent
        color: panel.bg
    }
    PanelLines {
        anchors.fill: parent
        columnStep: 16
        rowStep: 16
        color: SkinKit.fade(panel.cyan, 0.05)
        lineWidth: 0.5
    }
    PanelGlow {
        anchors.fill: parent
        center: Qt.point(0, 0)
        color: SkinKit.fade(panel.cyan, 0.1)
        startRadius: 10
        endRadius: 320
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 14
        spacing: 11

        // Header.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text { text: "◢"; textFormat: Text.PlainText; font.pixelSize: 14; font.weight: Font.Black; color: panel.cyan }
                SkinGlowText { text: "CORVANE"; pixelSize: 16; weight: Font.Black; color: panel.textColor; glowOpacity: 0.5; glowRadius: 5 }
                Text { text: "//"; textFormat: Text.PlainText; color: SkinKit.fade(panel.cyan, 0.6) }
                Mono { text: "SYS.MONITOR"; font.pixelSize: 10; font.bold: true; color: panel.cyan }
                Item { Layout.fillWidth: true }
                Rectangle { width: 5; height: 5; radius: 2.5; color: panel.green }
                Mono { text: "LIVE"; font.pixelSize: 9; font.bold: true; color: panel.green }
            }

            RowLayout {
                Layout.fillWidth: true
                Mono {
                    objectName: "cyberpunkPanel.uplink"
                    text: "UPLINK " + PanelTexts.compactRate(panel.monitor ? panel.monitor.downloadRate : 0) + "/s"
                    font.pixelSize: 8
                    color: panel.dim
                }
                Item { Layout.fillWidth: true }
                Mono {
                    objectName: "cyberpunkPanel.headerNote"
                    text: panel.diskLow ? "DISK // LOW" : "v" + PanelKit.versionText
                    font.pixelSize: 8
                    color: panel.diskLow ? panel.magenta : panel.dim
                }
            }
        }

        CyberpunkMetricCard {
            objectName: "cyberpunkPanel.cpu"
            Layout.fillWidth: true
            visible: panel.modules.includes("cpu")
            label: "CPU LOAD"
            value: PanelTexts.cpuPercent(panel.idle)
            note: PanelKit.processorCount + "C"
            tint: panel.cyan
            fraction: PanelKit.skinnedCpuLoad(panel.idle)
            panelColor: panel.panelColor
            dimColor: panel.dim
        }
        CyberpunkMetricCard {
            objectName: "cyberpunkPanel.temperature"
            Layout.fillWidth: true
            visible: panel.modules.includes("cpu")
            label: "CPU TEMP"
            value: PanelTexts.temperature(panel.celsius)
            note: PanelKit.temperatureStatus(panel.celsius)
            tint: panel.temperatureColor
            fraction: PanelKit.temperatureFraction(panel.celsius)
            panelColor: panel.panelColor
            dimColor: panel.dim
        }
        CyberpunkMetricCard {
            objectName: "cyberpunkPanel.memory"
            Layout.fillWidth: true
            visible: panel.modules.includes("memory")
            label: "MEM"
            value: PanelKit.cyberpunkMemory(panel.monitor ? panel.monitor.memoryAvailable : 0)
            note: PanelKit.cyberpunkMemory(panel.monitor ? panel.monitor.memoryTotal : 0)
            tint: panel.magenta
            fraction: panel.monitor ? PanelKit.usedFraction(panel.monitor.memoryTotal, panel.monitor.memoryAvailable) : 0
            panelColor: panel.panelColor
            dimColor: panel.dim
        }
        CyberpunkMetricCard {
            objectName: "cyberpunkPanel.disk"
            Layout.fillWidth: true
            visible: panel.modules.includes("storage")
            label: "DISK"
            value: PanelKit.cyberpunkDisk(panel.monitor ? panel.monitor.storageAvailable : 0)
            note: PanelKit.cyberpunkDisk(panel.monitor ? panel.monitor.storageTotal : 0)
            tint: panel.diskLow ? panel.magenta : panel.yellow
            fraction: panel.monitor ? PanelKit.usedFraction(panel.monitor.storageTotal, panel.monitor.storageAvailable) : 0
            panelColor: panel.panelColor
            dimColor: panel.dim
        }

        // Power.
        Item {
            objectName: "cyberpunkPanel.power"
            Layout.fillWidth: true
            visible: panel.modules.includes("power")
            implicitHeight: powerRow.implicitHeight + 12
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.Chamfer
                cut: 6
                fills: [panel.panelColor]
                stroke: SkinKit.fade(panel.cyan, 0.25)
                strokeWidth: 0.5
            }
            RowLayout {
                id: powerRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 10
                Mono { text: "PWR"; font.pixelSize: 9; font.bold: true; color: panel.dim }
                SkinGlowText {
                    objectName: "cyberpunkPanel.powerValue"
                    text: PanelKit.power(panel.monitor ? panel.monitor.powerDraw : undefined)
                    pixelSize: 14
                    color: panel.yellow
                    glowOpacity: 0.6
                }
                Item { Layout.fillWidth: true }
                Mono { text: "ADAPTER"; font.pixelSize: 8; color: panel.dim }
            }
        }

        // Network.
        Item {
            objectName: "cyberpunkPanel.network"
            Layout.fillWidth: true
            visible: panel.modules.includes("network")
            implicitHeight: netRow.implicitHeight + 14
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.Chamfer
                cut: 6
                fills: [panel.panelColor]
                stroke: SkinKit.fade(panel.magenta, 0.22)
                strokeWidth: 0.5
            }
            RowLayout {
                id: netRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 7
                anchors.bottomMargin: 7
                spacing: 10
                Mono { text: "NET"; font.pixelSize: 9; font.bold: true; color: panel.dim }
                Row {
                    spacing: 3
                    SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.down"; size: 11; color: panel.cyan }
                    Mono {
                        objectName: "cyberpunkPanel.download"
                        text: PanelTexts.compactRate(panel.monitor ? panel.monitor.downloadRate : 0) + "/s"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: panel.cyan
                    }
                }
                Row {
                    spacing: 3
                    SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: "arrow.up"; size: 11; color: panel.magenta }
                    Mono {
                        objectName: "cyberpunkPanel.upload"
                        text: PanelTexts.compactRate(panel.monitor ? panel.monitor.uploadRate : 0) + "/s"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: panel.magenta
                    }
                }
                Item { Layout.fillWidth: true }
                LinkButton {
                    objectName: "cyberpunkPanel.details"
                    text: Texts.t("详情")
                    tint: panel.magenta
                    pixelSize: 10
                    onClicked: panel.openMainWindowRequested()
                }
            }
        }

        // VPN.
        Item {
            objectName: "cyberpunkPanel.vpn"
            Layout.fillWidth: true
            visible: panel.modules.includes("vpn")
            implicitHeight: vpnColumn.implicitHeight + 20
            SkinSurface {
                anchors.fill: parent
                shape: SkinSurface.Chamfer
                cut: 6
                fills: [panel.panelColor]
                stroke: SkinKit.fade(panel.vpnConnected ? panel.green : panel.dim, 0.2)
                strokeWidth: 0.5
            }
            ColumnLayout {
                id: vpnColumn
                anchors.fill: parent
                anchors.margins: 10
                spacing: 7

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Mono { text: "VPN"; font.pixelSize: 9; font.bold: true; color: panel.dim }
                    Text { text: "//"; textFormat: Text.PlainText; color: SkinKit.fade(panel.cyan, 0.5) }
                    Rectangle { width: 5; height: 5; radius: 2.5; color: panel.vpnConnected ? panel.green : panel.dim }
                    Mono {
                        objectName: "cyberpunkPanel.vpnState"
                        text: panel.vpnConnected ? "LINKED" : "NO LINK"
                        font.pixelSize: 9
                        font.bold: true
                        color: panel.vpnConnected ? panel.green : panel.dim
                    }
                    Mono {
                        visible: panel.vpnConnected
                        text: panel.vpn.firstInterface
                        font.pixelSize: 9
                        color: panel.cyan
                    }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        objectName: "cyberpunkPanel.vpnReset"
                        visible: panel.vpn.showsDetails
                        text: Texts.t("清除")
                        tint: panel.magenta
                        pixelSize: 9
                        onClicked: panel.monitor.resetVPNStatistics()
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: SkinKit.fade(panel.cyan, 0.15)
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: panel.vpn.showsDetails
                    spacing: 0
                    Mono { text: "↓"; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.green }
                    Mono { objectName: "cyberpunkPanel.vpnReceived"; text: panel.vpn.receivedShort + " "; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.textColor }
                    Item { implicitWidth: 14 }
                    Mono { text: "↑"; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.magenta }
                    Mono { objectName: "cyberpunkPanel.vpnSent"; text: panel.vpn.sentShort + " "; font.pixelSize: 11; font.weight: Font.DemiBold; color: panel.textColor }
                    Item { Layout.fillWidth: true }
                    Mono { text: panel.vpnConnected ? panel.vpn.rateLine : "ARCHIVE"; font.pixelSize: 9; color: panel.dim }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: panel.vpn.showsDetails
                    Mono {
                        visible: panel.vpn.startedAt.length > 0
                        text: "T SINCE " + panel.vpn.startedAt
                        font.pixelSize: 8
                        color: panel.dim
                    }
                    Item { Layout.fillWidth: true }
                    Mono {
                        text: panel.vpnConnected ? "TRAFFIC // OK" : "ARCHIVE // KEPT"
                        font.pixelSize: 8
                        color: panel.vpnConnected ? SkinKit.fade(panel.green, 0.8) : panel.dim
                    }
                }
                Mono {
                    objectName: "cyberpunkPanel.vpnOffline"
                    visible: !panel.vpn.showsDetails
                    text: "TUNNEL OFFLINE"
                    font.pixelSize: 10
                    color: panel.dim
                }
            }
        }

        PanelModuleList {
            Layout.fillWidth: true
            monitor: panel.monitor
            settings: panel.settings
        }

        // Dash strip.
        Row {
            id: dashes
            Layout.fillWidth: true
            spacing: 3
            Repeater {
                model: 30
                delegate: Rectangle {
                    width: Math.max(0, (dashes.width - 87) / 30)
                    height: 1
                    color: SkinKit.fade(panel.cyan, 0.25)
                }
            }
        }

        // Scan row.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            AbstractButton {
                id: scanButton
                objectName: "cyberpunkPanel.scan"
                enabled: panel.scanning || (panel.scanModel !== null && panel.scanModel.ruleCount > 0)
                opacity: enabled ? 1 : 0.45
                implicitWidth: scanLabel.implicitWidth + 24
                implicitHeight: scanLabel.implicitHeight + 14
                onClicked: PanelKit.toggleQuickScan(panel.scanModel, panel.settings)
                background: SkinSurface {
                    shape: SkinSurface.Chamfer
                    cut: 7
                    inset: 6
                    anchors.margins: -6
                    fills: [panel.cyan]
                    shadows: [{ color: SkinKit.fade(panel.cyan, 0.5), radius: 6, x: 0, y: 0 }]
                }
                contentItem: Item {
                    Row {
                        id: scanLabel
                        anchors.centerIn: parent
                        spacing: 6
                        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: panel.scanning ? "stop.fill" : "play.fill"; size: 10; color: "black" }
                        Mono {
                            objectName: "cyberpunkPanel.scanTitle"
                            text: panel.scanning ? Texts.t("取消扫描") : Texts.t("开始扫描")
                            font.pixelSize: 12
                            font.bold: true
                            color: "black"
                        }
                    }
                }
            }
            Mono {
                objectName: "cyberpunkPanel.scanStatus"
                Layout.fillWidth: true
                text: panel.scanModel ? PanelKit.scanStatus("cyberpunk", panel.scanning, panel.scanModel.hasProgress,
                                                            panel.scanModel.currentRuleTitle, panel.scanModel.lastScanDate,
                                                            panel.scanModel.itemCount, panel.scanModel.totalBytes)
                                      : "STANDBY"
                font.pixelSize: 9
                color: panel.dim
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            FooterButton { objectName: "cyberpunkPanel.openWindow"; symbol: "macwindow"; help: "打开主窗口"; onClicked: panel.openMainWindowRequested() }
            FooterButton { objectName: "cyberpunkPanel.openSettings"; symbol: "gearshape"; help: "设置"; onClicked: panel.openSettingsRequested() }
            Item { Layout.fillWidth: true }
            FooterButton { objectName: "cyberpunkPanel.quit"; symbol: "power"; help: "退出 Corvane"; onClicked: panel.quitRequested() }
        }
    }

    // Scan lines over everything, then the corner brackets.
    PanelLines {
        anchors.fill: parent
        rowStep: 3
        color: Qt.rgba(0, 0, 0, 0.25)
        lineWidth: 1
    }
    PanelCornerBrackets {
        anchors.fill: parent
        anchors.margins: 6
        arm: 14
        lineWidth: 1.5
        color: SkinKit.fade(panel.cyan, 0.8)
    }
}
