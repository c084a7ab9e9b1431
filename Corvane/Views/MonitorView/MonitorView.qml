pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// The system status page: six metric cards (storage, memory, CPU, network, power, VPN), the
// extra modules and a footnote. It shows the shared monitor's published values through its
// presenter and starts the monitor when shown; it never samples anything itself.
SkinPage {
    id: page

    required property MonitorModel monitor
    required property AppSettings settings

    readonly property alias presenter: presenter
    readonly property string pageFont: Skin.style.fonts.page
    readonly property bool classicLook: Skin.style.controlDesign === SkinStyle.DesktopDesign
    // The extra modules: every module outside the six cards.
    readonly property var extraModules: ["trends", "memoryDetails", "processes", "diskActivity", "battery",
                                         "networkDetails", "systemInfo"]

    objectName: "monitorView"
    // The cards fill the window at any width.
    maximumWidth: Infinity
    titleSize: Skin.style.page.compactTitleSize
    spacing: 16
    scroll.objectName: "monitorView.scroll"

    MonitorPagePresenter {
        id: presenter
        monitor: page.monitor
    }

    onVisibleChanged: if (visible) presenter.appear()
    Component.onCompleted: presenter.appear()

    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true

        Text {
            text: Texts.t("系统状态")
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.title
            font.pixelSize: page.titleSize
            font.bold: true
            color: Skin.palette.label
        }
        Text {
            text: Texts.t("实时查看存储、内存、CPU、网络、功耗与 VPN 流量。")
            textFormat: Text.PlainText
            font.family: page.pageFont
            font.pixelSize: Skin.style.text.callout.size
            font.weight: Skin.style.text.callout.weight
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    GridLayout {
        objectName: "monitorView.cards"
        columns: 2
        columnSpacing: 14
        rowSpacing: 14
        Layout.fillWidth: true

        MonitorMetricCell {
            module: "storage"
            settings: page.settings
            title: Texts.t("存储")
            symbol: "internaldrive"
            tint: presenter.storageAlert ? Skin.palette.criticalAlert : Skin.palette.accent
            status: presenter.storageStatus

            MonitorCapacityBody {
                available: presenter.storageAvailableText
                total: presenter.storageTotalText
                fraction: presenter.storageFraction
                barTint: Skin.palette.accent
            }
        }

        MonitorMetricCell {
            module: "memory"
            settings: page.settings
            title: Texts.t("内存")
            symbol: "memorychip"
            status: presenter.memoryStatus

            MonitorCapacityBody {
                available: presenter.memoryAvailableText
                total: presenter.memoryTotalText
                fraction: presenter.memoryFraction
                barTint: Skin.palette.blue
            }
        }

        MonitorMetricCell {
            module: "cpu"
            settings: page.settings
            title: Texts.t("CPU 使用")
            symbol: "cpu"
            status: presenter.cpuStatus

            RowLayout {
                spacing: 20
                MonitorStatBlock {
                    objectName: "monitorView.cpuLoad"
                    value: presenter.cpuLoadText
                    label: Texts.t("使用")
                }
                MonitorStatBlock {
                    objectName: "monitorView.temperature"
                    value: presenter.temperatureText
                    label: Texts.t("温度")
                }
            }
            MonitorCaption { text: presenter.cpuCoresText }
            SkinProgressBar {
                value: presenter.cpuFraction
                tint: page.classicLook ? Skin.palette.green : undefined
                Layout.fillWidth: true
            }
        }

        MonitorMetricCell {
            module: "network"
            settings: page.settings
            title: Texts.t("网络")
            symbol: "network"
            status: presenter.networkStatus

            RowLayout {
                spacing: 18
                MonitorStatBlock {
                    objectName: "monitorView.download"
                    value: presenter.downloadText
                    label: Texts.t("下载")
                    valueSize: Skin.style.size.prominent
                }
                MonitorStatBlock {
                    objectName: "monitorView.upload"
                    value: presenter.uploadText
                    label: Texts.t("上传")
                    valueSize: Skin.style.size.prominent
                }
            }
        }

        MonitorMetricCell {
            module: "power"
            settings: page.settings
            title: Texts.t("功耗")
            symbol: "bolt.fill"
            tint: page.classicLook ? Skin.palette.orange : Skin.palette.accent
            status: presenter.powerStatus

            MonitorStatBlock {
                objectName: "monitorView.power"
                value: presenter.powerText
                label: presenter.powerLabel
            }
            MonitorCaption {
                objectName: "monitorView.powerSource"
                text: presenter.powerSourceText
                font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
            }
        }

        MonitorMetricCell {
            module: "vpn"
            settings: page.settings
            title: Texts.t("VPN 流量")
            symbol: "lock.shield"
            tint: page.classicLook ? Skin.palette.green : Skin.palette.accent
            status: presenter.vpnStatus

            RowLayout {
                visible: presenter.vpnShowsTotals
                spacing: 18
                Layout.fillWidth: true
                MonitorStatBlock {
                    value: presenter.vpnReceivedText
                    label: Texts.t("累计下载")
                    valueSize: Skin.style.size.prominent
                    fits: true
                    Layout.fillWidth: true
                }
                MonitorStatBlock {
                    value: presenter.vpnSentText
                    label: Texts.t("累计上传")
                    valueSize: Skin.style.size.prominent
                    fits: true
                    Layout.fillWidth: true
                }
            }
            MonitorCaption {
                objectName: "monitorView.vpnSummary"
                visible: presenter.vpnShowsTotals
                text: presenter.vpnSummary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            MonitorCaption {
                visible: presenter.vpnShowsTotals && presenter.vpnSinceText.length > 0
                text: presenter.vpnSinceText
                font.pixelSize: Skin.style.text.caption2.size
                font.weight: Skin.style.text.caption2.weight
            }
            Text {
                objectName: "monitorView.vpnOffline"
                visible: !presenter.vpnShowsTotals
                text: Texts.t("未连接")
                textFormat: Text.PlainText
                font.family: Fonts.rounded
                font.pixelSize: Skin.style.display.figure
                font.bold: true
                color: Skin.palette.secondaryLabel
            }
            MonitorCaption {
                visible: !presenter.vpnShowsTotals
                text: Texts.t("建立 VPN 连接后显示累计流量")
            }
        }
    }

    MonitorModulesView {
        objectName: "monitorView.modules"
        monitor: page.monitor
        settings: page.settings
        modules: page.extraModules
        compact: false
        Layout.fillWidth: true
    }

    MonitorCaption {
        text: Texts.t("基础指标每秒刷新；扩展详情约每 3 秒采样。内存可用包含可回收页；温度与功耗在部分机型上不可用。")
        font.pixelSize: Skin.style.text.caption2.size
        font.weight: Skin.style.text.caption2.weight
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
