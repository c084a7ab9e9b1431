import QtQuick
import QtQuick.Layouts
import Corvane

// The trend card's body: the series picker, the 60-second chart with the current and peak
// values (and the legend for network), or a placeholder until the first sample.
ColumnLayout {
    id: module

    required property MonitorModulesPresenter presenter
    property bool compact: false

    readonly property bool network: presenter.trend === "network"

    spacing: 10
    Layout.fillWidth: true

    SkinSegmentedControl {
        objectName: "monitorTrend.picker"
        label: Texts.t("实时趋势")
        options: ["cpu", "memory", "network"]
        selection: module.presenter.trend
        titleFor: option => option === "cpu" ? "CPU" : option === "memory" ? Texts.t("内存") : Texts.t("网络")
        onActivated: option => module.presenter.trend = option
        implicitHeight: 28
        Layout.fillWidth: true
    }

    MonitorTrendChart {
        objectName: "monitorTrend.chart"
        visible: module.presenter.hasHistory
        feed: module.presenter.historyFeed
        trend: module.presenter.trend
        lineColor: Skin.palette.accent
        secondaryLineColor: Skin.palette.orange
        gridColor: SkinKit.fade(Skin.palette.label, 0.12)
        labelColor: Skin.palette.secondaryLabel
        fontFamily: Skin.style.fonts.page
        fontPixelSize: Skin.style.size.small
        Accessible.name: module.network ? Texts.t("网络") : module.presenter.trend === "memory" ? Texts.t("内存") : "CPU"
        Layout.fillWidth: true
        Layout.preferredHeight: module.compact ? 80 : 140
    }

    RowLayout {
        visible: module.presenter.hasHistory
        Layout.fillWidth: true

        Text {
            objectName: "monitorTrend.current"
            text: Texts.t("当前") + " " + module.presenter.trendCurrentText
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.label
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "monitorTrend.peak"
            text: Texts.t("峰值") + " " + module.presenter.trendPeakText
            textFormat: Text.PlainText
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.label
        }
    }

    RowLayout {
        objectName: "monitorTrend.legend"
        visible: module.presenter.hasHistory && module.network
        spacing: 12

        RowLayout {
            spacing: 4
            SkinSymbol { name: "arrow.down"; size: 11; color: Skin.palette.accent }
            Text {
                text: Texts.t("下载")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.label
            }
        }
        RowLayout {
            spacing: 4
            SkinSymbol { name: "arrow.up"; size: 11; color: Skin.palette.orange }
            Text {
                text: Texts.t("上传")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.label
            }
        }
    }

    Text {
        objectName: "monitorTrend.placeholder"
        visible: !module.presenter.hasHistory
        text: Texts.t("采样中…")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Skin.style.fonts.page
        font.pixelSize: module.compact ? Skin.style.size.secondary : Skin.style.size.running
        color: Skin.palette.secondaryLabel
        Layout.fillWidth: true
        Layout.minimumHeight: module.compact ? 65 : 115
    }

    MonitorNote { text: Texts.t("最近 60 秒") }
}
