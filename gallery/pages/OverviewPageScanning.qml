import QtQuick
import Corvane
import CorvaneTestKit

// The overview page while a scan runs: the page shown over a stand-in for its presenter,
// since a fixture scan ends before a picture can catch it.
Item {
    id: frame

    implicitHeight: view.contentHeight

    ShellPreview {
        id: preview
        content: "junk"
    }

    Navigator {
        id: navigator
    }

    OverviewPresenter {
        id: real
        scanController: preview.shell.scanController
        resultsState: preview.shell.resultsState
        settings: preview.shell.settings
    }

    // The values of a scan at rule 5 of 12, nine seconds into a long stage.
    QtObject {
        id: scanning
        readonly property bool isScanning: true
        readonly property bool hasResults: false
        readonly property double scanFraction: 5 / 12
        readonly property bool canStartScan: true
        readonly property string statusTitle: Texts.t("扫描中…")
        readonly property string statusSymbol: "viewfinder"
        readonly property string scanHeadline: Texts.t("正在发现可清理内容…")
        readonly property string scanDescription: Texts.t("扫描结果仍在汇总中，完成后可按类别核对。")
        readonly property string gaugeValueText: "42%"
        readonly property string gaugeSubtitle: Texts.t("扫描进度")
        readonly property var gaugeCount: undefined
        readonly property var gaugeProgress: 5 / 12
        readonly property var gaugeTotals: []
        readonly property double totalBytes: 0
        readonly property string ruleProgressText: Texts.f("%lld/%lld 条规则", [5, 12])
        readonly property string currentRuleText: Texts.f("正在扫描：%@", [Texts.t("应用缓存")])
        readonly property bool showsStageStatus: true
        readonly property string stageStatusText: Texts.f("已检查 %lld 项 · 本阶段耗时 %lld 秒", [1834, 9])
        readonly property bool showsSlowStageNote: true
        readonly property string buttons: "cancel"
        readonly property string lastScanText: real.lastScanText
        readonly property string loadErrorText: ""
        readonly property bool showsFailure: false
        readonly property string failureText: ""
        readonly property string unreadableText: ""
        readonly property bool showsCancelledNotice: false
        readonly property string categoriesSlot: ""
        readonly property string itemCountText: ""
        readonly property var categories: null
        readonly property bool diskReadable: real.diskReadable
        readonly property string diskCapacityText: real.diskCapacityText
        readonly property double diskUsedFraction: real.diskUsedFraction
        readonly property string diskUsedText: real.diskUsedText
    }

    OverviewView {
        id: view
        anchors.fill: parent
        scanController: preview.shell.scanController
        resultsState: preview.shell.resultsState
        navigator: navigator
        settings: preview.shell.settings
        onboarding: null
        presenter: scanning
    }
}
