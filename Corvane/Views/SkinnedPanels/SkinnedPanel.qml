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
    readonly property bool vpnConnected: monitor ? monitor.vpnConnected : false
    readonly property var vpn: monitor ? PanelKit.vpn(monitor.vpnConnected, monitor.vpnInterfaces, monitor.vpnReceived,
                                                      monitor.vpnSent, monitor.vpnDownloadRate, monitor.vpnUploadRate,
                                                      monitor.vpnStartedAt)
                                       : PanelKit.vpn(false, [], 0, 0, 0, 0, undefined)
    readonly property bool scanning: scanModel ? scanModel.isScanning : false
    readonly property bool headerAlert: look.headerShowsDiskLow && diskLow
    // Rows of the looks that line their texts up on the baseline.
    readonly property int rowAlignment: look.baselineRows ? Qt.AlignBaseline : 0

    signal openMainWindowRequested()
    signal openSettingsRequested()
    signal quitRequested()

    objectName: look.name
    implicitWidth: 340
    implicitHeight: content.implicitHeight + 28

    component Mono: Text {
        textFormat: Text.PlainText
        font.family: Fonts.mono
    }

    component LinkButton: AbstractButton {
        id: link
        property color tint
        property real pixelSize: Skin.style.size.tag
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

    // An arrow and a rate; named only where `shown`, so a test finds the visible one.
    component Rate: Row {
        id: rate
        property bool shown: true
        property string name
        property string symbol
        property color tint
        property real bytesPerSecond: 0
        visible: shown
        spacing: 3
        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: rate.symbol; size: 11; color: rate.tint }
        Mono {
            objectName: rate.shown ? panel.look.name + "." + rate.name : ""
            text: PanelTexts.compactRate(rate.bytesPerSecond) + "/s"
            font.pixelSize: Skin.style.size.footnote
            font.weight: Font.DemiBold
            color: rate.tint
        }
    }

    // A VPN total, either one text with its arrow or (split) the arrow apart from the amount.
    component Total: Row {
        id: total
        property bool split: false
        property string name
        property string arrow
        property string amount
        property color tint
        Mono {
            objectName: total.split ? "" : panel.look.name + "." + total.name
            visible: !total.split
            text: total.arrow + " " + total.amount
            font.pixelSize: Skin.style.size.footnote
            font.weight: Font.DemiBold
            color: total.tint
        }
        Mono {
            visible: total.split
            text: total.arrow
            font.pixelSize: Skin.style.size.footnote
            font.weight: Font.DemiBold
            color: total.tint
        }
        Mono {
            objectName: total.split ? panel.look.name + "." + total.name : ""
            visible: total.split
            text: total.amount + " "
            font.pixelSize: Skin.style.size.footnote
            font.weight: Font.DemiBold
            color: panel.look.text
        }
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

        // Header.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.sectionGap
            spacing: panel.look.headerSpacing

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    visible: panel.look.glyph.length > 0
                    text: panel.look.glyph
                    textFormat: Text.PlainText
                    font.pixelSize: Skin.style.size.subheadline
                    font.weight: Font.Black
                    color: panel.look.accent
                }
                SkinGlowText {
                    Layout.alignment: panel.rowAlignment
                    text: "CORVANE"
                    pixelSize: panel.look.titleSize
                    weight: Font.Black
                    color: panel.look.text
                    glowOpacity: panel.look.titleGlowOpacity
                    glowRadius: 5
                }
                Text {
                    visible: panel.look.titleSlashes
                    text: "//"
                    textFormat: Text.PlainText
                    color: SkinKit.fade(panel.look.accent, 0.6)
                }
                Mono {
                    Layout.alignment: panel.rowAlignment
                    text: panel.look.tag
                    font.pixelSize: panel.look.tagSize
                    font.bold: true
                    color: panel.look.accent
                }
                Item { Layout.fillWidth: true }
                Rectangle { width: 5; height: 5; radius: 2.5; color: panel.headerAlert ? panel.look.alert : panel.look.ok }
                Mono {
                    objectName: panel.look.name + ".state"
                    Layout.alignment: panel.rowAlignment
                    text: panel.headerAlert ? panel.look.alertState : panel.look.state
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    color: panel.headerAlert ? panel.look.alert : panel.look.ok
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: panel.look.headerLineSpacing
                Mono {
                    visible: panel.look.terminal.length > 0
                    text: panel.look.terminal
                    font.pixelSize: Skin.style.size.micro
                    font.bold: true
                    color: panel.look.dim
                }
                Mono {
                    objectName: panel.look.name + ".headerLine"
                    text: panel.figures.headerLine
                    font.pixelSize: Skin.style.size.micro
                    color: panel.diskLow ? panel.look.headerLineAlertColor : panel.look.headerLineColor
                }
                Item { Layout.fillWidth: true }
                Mono {
                    objectName: panel.look.name + ".headerNote"
                    text: panel.figures.headerNote
                    font.pixelSize: Skin.style.size.micro
                    font.bold: panel.look.headerNoteBold
                    color: panel.diskLow ? panel.look.headerNoteAlertColor : panel.look.headerNoteColor
                }
            }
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
            fraction: panel.monitor ? PanelKit.usedFraction(panel.monitor.storageTotal, panel.monitor.storageAvailable) : 0
            alert: panel.diskLow
        }

        // Power.
        Item {
            objectName: panel.look.name + ".power"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("power")
            implicitHeight: powerRow.implicitHeight + 2 * panel.look.powerPadding.y
            SkinnedPanelFrame {
                anchors.fill: parent
                look: panel.look
                strength: panel.look.powerStroke
                cut: panel.look.cardCut
            }
            RowLayout {
                id: powerRow
                anchors.fill: parent
                anchors.leftMargin: panel.look.powerPadding.x
                anchors.rightMargin: panel.look.powerPadding.x
                anchors.topMargin: panel.look.powerPadding.y
                anchors.bottomMargin: panel.look.powerPadding.y
                spacing: panel.look.powerSpacing
                Mono {
                    Layout.alignment: panel.rowAlignment
                    text: panel.look.powerLabel
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    color: panel.look.label
                }
                Item { Layout.fillWidth: true; visible: panel.look.valuesTrailing }
                SkinGlowText {
                    objectName: panel.look.name + ".powerValue"
                    Layout.alignment: panel.rowAlignment
                    text: panel.figures.power
                    pixelSize: panel.look.powerValueSize
                    color: panel.look.powerTint
                    glowOpacity: panel.look.powerGlowOpacity
                }
                Mono {
                    Layout.alignment: panel.rowAlignment
                    visible: panel.look.powerUnit.length > 0
                    text: panel.look.powerUnit
                    font.pixelSize: Skin.style.size.tag
                    font.bold: true
                    color: panel.look.dim
                }
                Item { Layout.fillWidth: true; visible: !panel.look.valuesTrailing }
                Mono {
                    Layout.alignment: panel.rowAlignment
                    text: "ADAPTER"
                    font.pixelSize: Skin.style.size.micro
                    color: panel.look.dim
                }
            }
        }

        HazardRule {
            Layout.bottomMargin: panel.look.sectionGap
        }

        // Network: the rates beside the label, or on a row of their own below it.
        Item {
            objectName: panel.look.name + ".network"
            Layout.fillWidth: true
            Layout.bottomMargin: panel.look.cardGap
            visible: panel.modules.includes("network")
            implicitHeight: netColumn.implicitHeight + 2 * panel.look.networkPadding.y
            SkinnedPanelFrame {
                anchors.fill: parent
                look: panel.look
                tint: panel.look.networkFrameTint
                strength: 0.22
                cut: panel.look.cardCut
            }
            ColumnLayout {
                id: netColumn
                anchors.fill: parent
                anchors.leftMargin: panel.look.networkPadding.x
                anchors.rightMargin: panel.look.networkPadding.x
                anchors.topMargin: panel.look.networkPadding.y
                anchors.bottomMargin: panel.look.networkPadding.y
                spacing: 5
                RowLayout {
                    Layout.fillWidth: true
                    spacing: panel.look.networkSpacing
                    Mono { text: panel.look.networkLabel; font.pixelSize: Skin.style.size.tag; font.bold: true; color: panel.look.label }
                    Rate {
                        shown: panel.look.ratesInline
                        name: "download"
                        symbol: "arrow.down"
                        tint: panel.look.downloadTint
                        bytesPerSecond: panel.monitor ? panel.monitor.downloadRate : 0
                    }
                    Rate {
                        shown: panel.look.ratesInline
                        name: "upload"
                        symbol: "arrow.up"
                        tint: panel.look.uploadTint
                        bytesPerSecond: panel.monitor ? panel.monitor.uploadRate : 0
                    }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        objectName: panel.look.name + ".details"
                        text: Texts.t("详情")
                        tint: panel.look.linkTint
                        pixelSize: panel.look.linkSize
                        onClicked: panel.openMainWindowRequested()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: !panel.look.ratesInline
                    spacing: 12
                    Rate {
                        shown: !panel.look.ratesInline
                        name: "download"
                        symbol: "arrow.down"
                        tint: panel.look.downloadTint
                        bytesPerSecond: panel.monitor ? panel.monitor.downloadRate : 0
                    }
                    Rate {
                        shown: !panel.look.ratesInline
                        name: "upload"
                        symbol: "arrow.up"
                        tint: panel.look.uploadTint
                        bytesPerSecond: panel.monitor ? panel.monitor.uploadRate : 0
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        // VPN.
        Item {
            objectName: panel.look.name + ".vpn"
            Layout.fillWidth: true
            visible: panel.modules.includes("vpn")
            implicitHeight: vpnColumn.implicitHeight + 2 * panel.look.vpnPadding
            SkinnedPanelFrame {
                anchors.fill: parent
                look: panel.look
                tint: panel.look.vpnFrameFollowsLink ? (panel.vpnConnected ? panel.look.ok : panel.look.dim) : panel.look.accent
                strength: panel.look.vpnStroke
                cut: panel.look.cardCut
            }
            ColumnLayout {
                id: vpnColumn
                anchors.fill: parent
                anchors.margins: panel.look.vpnPadding
                spacing: panel.look.vpnSpacing

                SkinnedTitleBar {
                    Layout.fillWidth: true
                    look: panel.look
                    spacing: panel.look.vpnHeaderSpacing
                    Mono { text: panel.look.vpnLabel; font.pixelSize: Skin.style.size.tag; font.bold: true; color: panel.look.label }
                    Text {
                        visible: panel.look.titleSlashes
                        text: "//"
                        textFormat: Text.PlainText
                        color: SkinKit.fade(panel.look.accent, 0.5)
                    }
                    Rectangle {
                        Layout.leftMargin: panel.look.vpnDotMargin
                        width: 5
                        height: 5
                        radius: 2.5
                        color: panel.vpnConnected ? panel.look.ok : panel.look.dim
                    }
                    Mono {
                        objectName: panel.look.name + ".vpnState"
                        text: panel.vpnConnected ? panel.look.linkedState : "NO LINK"
                        font.pixelSize: panel.look.vpnDetailSize
                        font.bold: true
                        color: panel.vpnConnected ? panel.look.ok : panel.look.dim
                    }
                    Mono {
                        visible: panel.vpnConnected
                        text: panel.vpn.firstInterface
                        font.pixelSize: panel.look.vpnDetailSize
                        color: panel.look.interfaceColor
                    }
                    Item { Layout.fillWidth: true }
                    LinkButton {
                        objectName: panel.look.name + ".vpnReset"
                        visible: panel.vpn.showsDetails
                        text: Texts.t(panel.look.resetLabel)
                        tint: panel.look.linkTint
                        pixelSize: panel.look.vpnDetailSize
                        bold: panel.look.resetBold
                        onClicked: panel.monitor.resetVPNStatistics()
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    visible: panel.look.vpnRule
                    implicitHeight: 1
                    color: SkinKit.fade(panel.look.accent, 0.15)
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: panel.look.vpnBodyPadding.x
                    Layout.rightMargin: panel.look.vpnBodyPadding.x
                    Layout.topMargin: panel.look.vpnBodyPadding.y
                    Layout.bottomMargin: panel.look.vpnBodyPadding.y
                    spacing: panel.look.vpnBodySpacing

                    RowLayout {
                        Layout.fillWidth: true
                        visible: panel.vpn.showsDetails
                        spacing: panel.look.splitTotals ? 0 : 5
                        Total {
                            split: panel.look.splitTotals
                            name: "vpnReceived"
                            arrow: "↓"
                            amount: panel.vpn.receivedShort
                            tint: panel.look.ok
                        }
                        Item { visible: panel.look.splitTotals; implicitWidth: 14 }
                        Total {
                            split: panel.look.splitTotals
                            name: "vpnSent"
                            arrow: "↑"
                            amount: panel.vpn.sentShort
                            tint: panel.look.uploadTotalTint
                        }
                        Item { Layout.fillWidth: true }
                        Mono {
                            text: panel.vpnConnected ? panel.vpn.rateLine : "ARCHIVE"
                            font.pixelSize: Skin.style.size.tag
                            color: panel.look.dim
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: panel.vpn.showsDetails
                        Mono {
                            visible: panel.vpn.startedAt.length > 0
                            text: "T SINCE " + panel.vpn.startedAt
                            font.pixelSize: Skin.style.size.micro
                            color: panel.look.dim
                        }
                        Item { Layout.fillWidth: true }
                        Mono {
                            text: panel.vpnConnected ? panel.look.flowText : "ARCHIVE // KEPT"
                            font.pixelSize: Skin.style.size.micro
                            color: panel.vpnConnected ? SkinKit.fade(panel.look.ok, 0.8) : panel.look.dim
                        }
                    }
                    Mono {
                        objectName: panel.look.name + ".vpnOffline"
                        visible: !panel.vpn.showsDetails
                        text: "TUNNEL OFFLINE"
                        font.pixelSize: Skin.style.size.caption
                        color: panel.look.dim
                    }
                }
            }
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

        // Scan row.
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: panel.look.sectionGap
            spacing: 10

            AbstractButton {
                objectName: panel.look.name + ".scan"
                enabled: panel.scanning || (panel.scanModel !== null && panel.scanModel.ruleCount > 0)
                opacity: enabled ? 1 : 0.45
                implicitWidth: scanLabel.implicitWidth + panel.look.scanButtonPadding
                implicitHeight: scanLabel.implicitHeight + 14
                onClicked: PanelKit.toggleQuickScan(panel.scanModel, panel.settings)
                background: Item {
                    Rectangle {
                        width: parent.width
                        height: parent.height
                        visible: panel.look.scanButtonCut <= 0
                        color: panel.look.scanButtonFill
                        border.color: panel.look.accent
                        border.width: 1
                    }
                    SkinSurface {
                        width: parent.width
                        height: parent.height
                        visible: panel.look.scanButtonCut > 0
                        shape: SkinSurface.Chamfer
                        cut: panel.look.scanButtonCut
                        inset: 6
                        fills: [panel.look.scanButtonFill]
                        shadows: [{ color: SkinKit.fade(panel.look.scanButtonFill, 0.5), radius: 6, x: 0, y: 0 }]
                    }
                }
                contentItem: Item {
                    Row {
                        id: scanLabel
                        anchors.centerIn: parent
                        spacing: 6
                        SkinSymbol { anchors.verticalCenter: parent.verticalCenter; name: panel.scanning ? "stop.fill" : "play.fill"; size: 10; color: "black" }
                        Mono {
                            objectName: panel.look.name + ".scanTitle"
                            text: panel.scanning ? Texts.t("取消扫描") : Texts.t(panel.look.startLabel)
                            font.pixelSize: Skin.style.size.body
                            font.bold: true
                            color: "black"
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Mono {
                    visible: panel.look.scanKicker.length > 0
                    text: panel.look.scanKicker
                    font.pixelSize: Skin.style.size.micro
                    font.bold: true
                    color: panel.look.accent
                }
                Mono {
                    objectName: panel.look.name + ".scanStatus"
                    Layout.fillWidth: true
                    text: panel.scanModel ? PanelKit.scanStatus(panel.look.wording, panel.scanning, panel.scanModel.hasProgress,
                                                                panel.scanModel.currentRuleTitle, panel.scanModel.lastScanDate,
                                                                panel.scanModel.itemCount, panel.scanModel.totalBytes)
                                          : panel.look.idleStatus
                    font.pixelSize: Skin.style.size.tag
                    color: panel.look.dim
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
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
