pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Corvane

// A skin's own drop-down panel (style cards), drawn from its look: header, metric cards,
// power, network and VPN cards, the chosen extra modules, the quick scan and the footer, over
// the look's backdrop and under its scan lines, outline and corner brackets. Window actions
// go upward as requests.
Item {
    id: panel

    required property SkinnedPanelLook look
    required property MonitorModel monitor
    required property AppSettings settings
    property ScanController scanModel: null

    readonly property var modules: settings ? settings.menuBarMonitorModules : []
    readonly property bool diskLow: monitor ? monitor.isDiskLow : false
    readonly property var idle: monitor ? monitor.cpuIdle : undefined
    readonly property var celsius: monitor ? monitor.cpuTemperature : undefined
    readonly property color temperatureColor: look.temperatureTint(PanelKit.temperatureLevel(celsius))
    readonly property var figures: monitor ? PanelKit.skinnedFigures(look.wording, idle, celsius, monitor.memoryAvailable,
                                                                      monitor.memoryTotal, monitor.storageAvailable,
                                                                      monitor.storageTotal, monitor.powerDraw, diskLow,
                                                                      monitor.downloadRate)
                                           : PanelKit.skinnedFigures(look.wording, undefined, undefined, 0, 0, 0, 0,
                                                                     undefined, false, 0)
    readonly property var vpn: monitor ? PanelKit.vpn(monitor.vpnConnected, monitor.vpnInterfaces, monitor.vpnReceived,
                                                      monitor.vpnSent, monitor.vpnDownloadRate, monitor.vpnUploadRate,
                                                      monitor.vpnStartedAt)
                                       : PanelKit.vpn(false, [], 0, 0, 0, 0, undefined)

    signal openMainWindowRequested()
    signal openSettingsRequested()
    signal quitRequested()

    objectName: look.name
    implicitWidth: 340
    implicitHeight: content.implicitHeight + 28

    component FooterButton: AbstractButton {
        id: footerButton
        property string symbol
        property string help
        hoverEnabled: true
        implicitWidth: panel.look.footerButtonWidth
        implicitHeight: 22
        Accessible.name: help
        background: SkinnedPanelFrame {
            look: panel.look
            strength: panel.look.footerStroke
            cut: panel.look.footerCut
        }
        contentItem: Item {
            SkinSymbol { anchors.centerIn: parent; name: footerButton.symbol; size: 11; color: panel.look.accent }
        }
        SkinToolTip { visible: footerButton.hovered; text: footerButton.help }
    }

    component HazardRule: HazardStrip {
        Layout.fillWidth: true
        Layout.topMargin: panel.look.sectionGap
        visible: panel.look.hazardRules
        implicitHeight: 4
        ground: SkinKit.fade(panel.look.hazard, 0.9)
        stripe: "black"
        period: 8
        stripeWidth: 3
    }

    // Backdrop: background colour, the grid and the glow.
    Rectangle {
        anchors.fill: parent
        color: panel.look.background
    }
    PanelLines {
        anchors.fill: parent
        visible: panel.look.gridStep > 0
        columnStep: panel.look.gridStep
        rowStep: panel.look.gridStep
        color: SkinKit.fade(panel.look.accent, 0.05)
        lineWidth: 0.5
    }
    PanelGlow {
        anchors.fill: parent
        center: Qt.point(width * panel.look.glowCenterX, 0)
        color: SkinKit.fade(panel.look.accent, 0.1)
        startRadius: panel.look.glowStartRadius
        endRadius: panel.look.glowEndRadius
    }

    // The hazard band along the very top, over the content padding.
    HazardStrip {
        objectName: panel.look.name + ".hazardBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: panel.look.hazardBand > 0
        height: panel.look.hazardBand
        ground: panel.look.hazard
        stripe: "black"
        period: 11
        stripeWidth: 5
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 14
        anchors.topMargin: panel.look.contentTop
        spacing: panel.look.columnSpacing

        SkinnedPanelHeader {
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.sectionGap
            look: panel.look
            figures: panel.figures
            diskLow: panel.diskLow
        }

        SkinnedMetricCard {
            objectName: panel.look.name + ".cpu"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("cpu")
            look: panel.look
            label: panel.look.cpuLabel
            value: panel.figures.cpu
            unit: panel.look.cpuUnit
            note: PanelKit.processorCount + "C"
            tint: panel.look.cpuTint
            fraction: PanelKit.skinnedCpuLoad(panel.idle)
        }
        SkinnedMetricCard {
            objectName: panel.look.name + ".temperature"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("cpu")
            look: panel.look
            label: panel.look.temperatureLabel
            value: panel.figures.temperature
            unit: panel.look.temperatureUnit
            note: PanelKit.temperatureStatus(panel.celsius)
            tint: panel.temperatureColor
            fraction: PanelKit.temperatureFraction(panel.celsius)
            alert: panel.figures.temperatureAlert
        }
        SkinnedMetricCard {
            objectName: panel.look.name + ".memory"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("memory")
            look: panel.look
            label: panel.look.memoryLabel
            value: panel.figures.memory
            unit: panel.look.amountUnit
            note: panel.figures.memoryNote
            tint: panel.look.memoryTint
            fraction: panel.monitor ? PanelKit.usedFraction(panel.monitor.memoryTotal, panel.monitor.memoryAvailable) : 0
        }
        SkinnedMetricCard {
            objectName: panel.look.name + ".disk"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("storage")
            look: panel.look
            label: panel.look.diskLabel
            value: panel.figures.disk
            unit: panel.look.amountUnit
            note: panel.figures.diskNote
            tint: panel.diskLow ? panel.look.alert : panel.look.diskTint
            fraction: panel.monitor ? panel.monitor.storageUsedFraction : 0
            alert: panel.diskLow
        }

        SkinnedPowerCard {
            objectName: panel.look.name + ".power"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("power")
            look: panel.look
            value: panel.figures.power
            sourceTag: PanelKit.powerSourceTag(panel.monitor ? panel.monitor.powerSource : "")
        }

        HazardRule {
            Layout.bottomMargin: panel.look.sectionGap
        }

        SkinnedNetworkCard {
            objectName: panel.look.name + ".network"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("network")
            look: panel.look
            monitor: panel.monitor
            onOpenMainWindowRequested: panel.openMainWindowRequested()
        }

        SkinnedVpnCard {
            objectName: panel.look.name + ".vpn"
            Layout.fillWidth: true
            visible: panel.modules.includes("vpn")
            look: panel.look
            monitor: panel.monitor
            vpn: panel.vpn
        }

        HazardRule {}

        PanelModuleList {
            Layout.fillWidth: true
            Layout.topMargin: visible ? panel.look.sectionGap : 0
            monitor: panel.monitor
            settings: panel.settings
        }

        // Dash strip.
        Row {
            id: dashes
            Layout.fillWidth: true
            visible: panel.look.dashes
            spacing: 3
            Repeater {
                model: 30
                delegate: Rectangle {
                    width: Math.max(0, (dashes.width - 87) / 30)
                    height: 1
                    color: SkinKit.fade(panel.look.accent, 0.25)
                }
            }
        }

        SkinnedScanRow {
            Layout.fillWidth: true
            Layout.topMargin: panel.look.sectionGap
            look: panel.look
            scanModel: panel.scanModel
            settings: panel.settings
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: panel.look.sectionGap
            spacing: 8
            FooterButton { objectName: panel.look.name + ".openWindow"; symbol: "macwindow"; help: "打开主窗口"; onClicked: panel.openMainWindowRequested() }
            FooterButton { objectName: panel.look.name + ".openSettings"; symbol: "gearshape"; help: "设置"; onClicked: panel.openSettingsRequested() }
            Item { Layout.fillWidth: true }
            FooterButton { objectName: panel.look.name + ".quit"; symbol: "power"; help: "退出 Corvane"; onClicked: panel.quitRequested() }
        }
    }

    // Scan lines over everything, then the outline and the corner brackets.
    PanelLines {
        anchors.fill: parent
        rowStep: panel.look.scanLineStep
        color: panel.look.scanLineColor
        lineWidth: 1
    }
    Rectangle {
        anchors.fill: parent
        visible: panel.look.outlined
        color: "transparent"
        border.color: SkinKit.fade(panel.look.accent, 0.35)
        border.width: 1
    }
    PanelCornerBrackets {
        anchors.fill: parent
        anchors.margins: panel.look.bracketInset
        arm: panel.look.bracketArm
        lineWidth: 1.5
        color: panel.look.bracketColor
    }
}
