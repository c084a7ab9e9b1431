import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The overview page over a preview shell with the junk fixture home: the Return key, the
// ways out to the results and the history, and what a finished scan shows.
KeysTestCase {
    id: testCase
    name: "OverviewView"
    when: windowShown
    width: 900
    height: 700

    readonly property var junkRules: ["preview.caches", "preview.xdgcache", "preview.logs", "preview.derived",
                                      "preview.saved", "preview.installers"]

    Component {
        id: pageComponent
        Item {
            id: host
            property alias preview: preview
            property alias navigator: navigator
            property alias view: view
            width: 900
            height: 700

            ShellPreview {
                id: preview
                content: "junk"
            }
            Navigator {
                id: navigator
            }
            OverviewView {
                id: view
                anchors.fill: parent
                scanController: preview.shell.scanController
                resultsState: preview.shell.resultsState
                navigator: navigator
                settings: preview.shell.settings
                onboarding: null
            }
        }
    }

    // The page over a presenter held in a running scan, nine seconds into a long stage.
    Component {
        id: scanningComponent
        Item {
            property alias view: view
            width: 900
            height: 700

            ShellPreview {
                id: preview
                content: "junk"
            }
            Navigator {
                id: navigator
            }
            OverviewScanningSample {
                id: scanning
                scanController: preview.shell.scanController
                resultsState: preview.shell.resultsState
                settings: preview.shell.settings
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
    }

    SignalSpy {
        id: finishedSpy
        signalName: "scanFinished"
    }

    // The window's skin as the tests found it.
    property string startSkin

    function initTestCase() {
        startSkin = testCase.Window.window.Skin.skin
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = startSkin
    }

    function makeHost() {
        // The window's content item: the test case itself is not shown.
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        verify(host !== null)
        host.navigator.selection = "overview"
        return host
    }

    function byName(host, name) {
        const item = findChild(host.view, name)
        verify(item !== null, name)
        return item
    }

    // The closing status row is built under the console skins only: its text under one of them.
    function closingStatus(host) {
        const window = testCase.Window.window
        const skin = window.Skin.skin
        window.Skin.skin = "eva"
        const text = byName(host, "overviewClosingStatusRow.status").text
        window.Skin.skin = skin
        return text
    }

    // Scrolls the page so that `item` is inside the window, again while a new result still
    // changes the page's length, until the item rests there: a click lands where it stays.
    function reveal(host, item) {
        const flick = byName(host, "overviewView.scroll")
        let last = null
        tryVerify(() => {
            if (!item.visible || item.width <= 0 || item.height <= 0) {
                last = null
                return false
            }
            const top = item.mapToItem(flick.contentItem, 0, 0).y
            flick.contentY = Math.max(0, Math.min(top - 40, flick.contentHeight - flick.height))
            const at = item.mapToItem(flick, 0, 0)
            const inside = at.y >= 0 && at.y + item.height <= flick.height
            const still = last !== null && last.x === at.x && last.y === at.y
            last = at
            return inside && still
        }, 10000, "item at rest in the page")
    }

    function test_returnStartsTheFirstScan() {
        const host = makeHost()
        const shell = host.preview.shell
        compare(host.view.presenter.buttons, "start")
        finishedSpy.target = shell.scanController
        finishedSpy.clear()
        // Return belongs to the window's shortcut.
        pressOn(testCase.Window.window, Qt.Key_Return)
        finishedSpy.wait(20000)
        compare(shell.scanController.phase, ScanController.Finished)
        verify(shell.scanController.itemCount > 0)
        compare(host.navigator.selection, "overview")
    }

    function test_returnDoesNothingWithoutRules() {
        const host = makeHost()
        const shell = host.preview.shell
        host.preview.shell.settings.disabledBuiltinRules = testCase.junkRules
        compare(host.view.presenter.canStartScan, false)
        compare(byName(host, "overviewScanPanel.primary").enabled, false)
        pressOn(testCase.Window.window, Qt.Key_Return)
        pressOn(testCase.Window.window, Qt.Key_Enter)
        wait(50)
        compare(shell.scanController.phase, ScanController.Idle)
        compare(shell.scanController.isScanning, false)
    }

    function test_returnOpensTheWholeResultAfterAScan() {
        const host = makeHost()
        const shell = host.preview.shell
        verify(host.preview.scanNow())
        compare(host.view.presenter.buttons, "openResults")
        // Even with every rule off, the results stay reachable.
        host.preview.shell.settings.disabledBuiltinRules = testCase.junkRules
        compare(byName(host, "overviewScanPanel.rescan").item.enabled, false)
        compare(byName(host, "overviewScanPanel.primary").enabled, true)

        shell.resultsState.resultCategory = "log"
        shell.resultsState.query = "Notes"
        shell.resultsState.filter = "safe"
        pressOn(testCase.Window.window, Qt.Key_Return)
        compare(host.navigator.selection, "clean")
        compare(shell.resultsState.resultCategory, "")
        compare(shell.resultsState.query, "")
        compare(shell.resultsState.filter, "all")
        compare(shell.scanController.phase, ScanController.Finished)
    }

    function test_categoryRowOpensItsDetailAndItsResults() {
        const host = makeHost()
        const shell = host.preview.shell
        verify(host.preview.scanNow())
        const section = byName(host, "overviewView.categoriesSection")
        verify(section.visible)
        const row = byName(host, "overviewCategoryRow.log")
        const detail = findChild(row, "overviewCategoryRow.detail")
        compare(detail.visible, false)

        const toggle = findChild(row, "overviewCategoryRow.toggle")
        reveal(host, toggle)
        mouseClick(toggle)
        compare(host.view.presenter.expandedCategory, "log")
        tryVerify(() => detail.visible && detail.height > 0)
        compare(findChild(row, "overviewCategoryRow.ruleTitles").text, "日志与诊断")

        shell.resultsState.query = "Notes"
        const link = findChild(row, "overviewCategoryRow.link")
        tryVerify(() => link.height > 0 && detail.height >= link.y + link.height)
        reveal(host, link)
        mouseClick(link)
        compare(host.navigator.selection, "clean")
        compare(shell.resultsState.resultCategory, "log")
        compare(shell.resultsState.query, "")
    }

    function test_historyButtonOnlySwitchesThePage() {
        const host = makeHost()
        const shell = host.preview.shell
        verify(host.preview.scanNow())
        shell.resultsState.query = "Notes"
        shell.resultsState.filter = "safe"
        const button = byName(host, "overview.open-history")
        compare(button.Accessible.name, "查看删除历史")
        reveal(host, button)
        mouseClick(button)
        compare(host.navigator.selection, "history")
        compare(shell.resultsState.query, "Notes")
        compare(shell.resultsState.filter, "safe")
        verify(shell.scanController.itemCount > 0)
    }

    function test_aFinishedScanShowsItsSummary() {
        const host = makeHost()
        compare(byName(host, "overviewView.categoriesSection").visible, false)
        compare(byName(host, "overviewView.sizeNote").visible, false)
        compare(byName(host, "overviewScanPanel.lastScanDate").visible, false)
        verify(host.preview.scanNow())
        compare(byName(host, "overviewView.categoriesSection").visible, true)
        compare(byName(host, "overviewView.sizeNote").visible, true)
        compare(byName(host, "overviewView.emptyResultCard").visible, false)
        compare(byName(host, "overviewScanPanel.lastScanDate").visible, true)
        compare(closingStatus(host), "扫描完成")
        compare(findChild(host.view, "overviewCategoriesPanel.count").text,
                host.preview.shell.scanController.itemCount + " 项")
    }

    // Start and stop by the page's own buttons: the scan is held in its last stage until the
    // cancel button stops it; what was found before stays, with the cancelled notice.
    function test_cancelButtonStopsTheScanAndSaysSo() {
        const host = makeHost()
        const shell = host.preview.shell
        host.preview.holdsScans = true
        finishedSpy.target = shell.scanController
        finishedSpy.clear()
        compare(byName(host, "overviewView.cancelledNotice").visible, false)

        const start = byName(host, "overviewScanPanel.primary")
        reveal(host, start)
        mouseClick(start)
        compare(shell.scanController.phase, ScanController.Scanning)
        compare(host.view.presenter.buttons, "cancel")
        const cancel = byName(host, "overviewScanPanel.cancel")
        tryVerify(() => cancel.visible)
        verify(!start.visible)
        // Held in the last stage: the rules before it have reported.
        tryVerify(() => shell.scanController.completedRules > 0, 20000)
        compare(shell.scanController.phase, ScanController.Scanning)

        reveal(host, cancel)
        mouseClick(cancel)
        finishedSpy.wait(20000)
        compare(shell.scanController.phase, ScanController.Finished)
        verify(shell.scanController.lastScanCancelled)
        compare(host.view.presenter.statusTitle, "扫描已取消")
        const notice = byName(host, "overviewView.cancelledNotice")
        verify(notice.visible)
        compare(notice.item.text, "仅保留取消前已扫描到的结果，可重新扫描。")
        compare(closingStatus(host), "扫描已取消")
        tryVerify(() => !cancel.visible)
        verify(start.visible)
        compare(host.navigator.selection, "overview")

        // The next scan runs to its end and drops the notice.
        host.preview.holdsScans = false
        verify(host.preview.scanNow())
        verify(!shell.scanController.lastScanCancelled)
        verify(!notice.visible)
    }

    // By keyboard the focus stays on the scan's buttons: 取消扫描 takes it while the scan runs
    // (never the hidden start button or the loader of 重新扫描), and at the end it goes back
    // to the button that started the scan, or to the primary one after a cancel.
    function test_focusFollowsTheScanButtons_data() {
        return [
            { tag: "start", scannedBefore: false, start: "overviewScanPanel.primary", cancels: false, back: "primary" },
            { tag: "rescan", scannedBefore: true, start: "overviewScanPanel.rescan", cancels: false, back: "rescan" },
            { tag: "cancelled", scannedBefore: false, start: "overviewScanPanel.primary", cancels: true, back: "primary" },
        ]
    }

    function test_focusFollowsTheScanButtons(data) {
        const host = makeHost()
        const shell = host.preview.shell
        if (data.scannedBefore)
            verify(host.preview.scanNow())
        host.preview.holdsScans = true
        finishedSpy.target = shell.scanController
        finishedSpy.clear()

        const holder = () => testCase.Window.window.activeFocusItem
        const loaded = byName(host, data.start)
        const start = loaded.item !== undefined ? loaded.item : loaded
        start.forceActiveFocus(Qt.TabFocusReason)
        pressOn(start, Qt.Key_Space)
        compare(shell.scanController.phase, ScanController.Scanning)
        const cancel = byName(host, "overviewScanPanel.cancel")
        tryVerify(() => cancel.item !== null && holder() === cancel.item, 5000, "取消扫描 has the focus")

        if (data.cancels)
            pressOn(cancel.item, Qt.Key_Space)
        else
            host.preview.holdsScans = false
        finishedSpy.wait(20000)
        compare(shell.scanController.lastScanCancelled, data.cancels)
        const back = data.back === "rescan" ? byName(host, "overviewScanPanel.rescan").item
                                            : byName(host, "overviewScanPanel.primary")
        tryVerify(() => back !== null && holder() === back, 5000, data.back + " has the focus back")
        verify(back.visible)
        host.preview.holdsScans = false
    }

    // Each skin's dressing is built when the skin is chosen on a shown page, and goes again
    // when the classic skin comes back.
    function test_skinDressingFollowsALiveSwitch_data() {
        return [
            { tag: "cyberpunk", skin: "cyberpunk", console: true, eva: false, neon: true, themed: false, steam: false, resonance: false },
            { tag: "eva", skin: "eva", console: true, eva: true, neon: false, themed: false, steam: false, resonance: false },
            { tag: "industrial", skin: "industrial", console: true, eva: false, neon: false, themed: true, steam: false, resonance: false },
            { tag: "steam", skin: "steam", console: true, eva: false, neon: false, themed: true, steam: true, resonance: false },
            { tag: "resonance", skin: "resonance", console: true, eva: false, neon: false, themed: false, steam: false, resonance: true },
        ]
    }

    function test_skinDressingFollowsALiveSwitch(data) {
        const window = testCase.Window.window
        const host = makeHost()
        const built = name => findChild(host.view, name) !== null
        const expect = (name, shown) => compare(built(name), shown, name)
        // The hero dressing is built under every console skin, its parts show by skin.
        const shown = name => { const item = findChild(host.view, name); return item !== null && item.visible }
        // A Loader lets go of its item on the next turn of the event loop.
        const switchTo = name => { window.Skin.skin = name; wait(0) }
        const check = row => {
            expect("syncTerminalHeaderRail", row.eva)
            expect("overviewHeader.rail", row.console && !row.eva)
            expect("overviewHeader.kicker", row.console)
            expect("overviewScanPanel.heading", row.console)
            expect("overviewClosingStatusRow", row.console)
            compare(shown("heroTopBar"), row.eva, "heroTopBar")
            expect("cyberpunkOverviewBackground", row.neon)
            expect("syncTerminalOverviewBackground", row.eva)
            expect("themedPageBackground", row.themed)
            expect("overviewView.brassWatermark", row.steam)
            expect("overviewView.resonanceFooter", row.resonance)
        }
        switchTo("classic")
        check({ console: false, eva: false, neon: false, themed: true, steam: false, resonance: false })
        switchTo(data.skin)
        check(data)
        compare(findChild(host.view, "overviewClosingStatusRow.status").text, host.view.presenter.statusTitle)
        switchTo("classic")
        check({ console: false, eva: false, neon: false, themed: true, steam: false, resonance: false })
    }

    // The stage status of a running scan turns the platform's small busy spinner in the page's
    // accent beside its counts, not a symbol.
    function test_stageStatusSpinsASpinner() {
        const host = createTemporaryObject(scanningComponent, testCase.Window.window.contentItem)
        verify(host !== null)
        const stage = byName(host, "overviewScanPanel.stage")
        verify(stage.visible)
        const spinner = findChild(stage, "skinSpinner")
        verify(spinner !== null, "spinner")
        verify(spinner.running)
        verify(spinner.contentItem.turning)
        compare(String(spinner.color), String(host.view.theme.accent))
        verify(spinner.width <= 12)
    }
}
