import QtQuick
import QtTest
import Corvane
import CorvaneTestKit
import CorvaneTest

// The results page's banner, item menu and empty state against the real scan and clean
// engine on the preview's fixture home: one restore however often undo is pressed, and
// every entry of the item menu with the order of its signals.
Item {
    id: root
    width: 900
    height: 700

    ShellPreview {
        id: preview
        content: "junk"
    }

    // The page's presenter, the parts' way to the shell's models.
    ResultsPresenter {
        id: resultsPresenter
        scanController: preview.shell.scanController
        cleanController: preview.shell.cleanController
        pageState: preview.shell.resultsState
    }

    CleanResultBanner {
        id: banner
        width: 800
        presenter: resultsPresenter
    }

    Component {
        id: menuComponent
        CleanItemContextMenu {
            y: 80
            presenter: resultsPresenter
            settings: preview.shell.settings
        }
    }

    Component {
        id: emptyComponent
        ResultsEmptyState {
            y: 80
            width: 600
            height: 300
            presenter: resultsPresenter
            settings: preview.shell.settings
        }
    }

    Component {
        id: processingComponent
        ResultsProcessingCard {
            width: 600
            height: 300
        }
    }

    SignalSpy {
        id: restored
        target: preview.shell.cleanController
        signalName: "restoreFinished"
    }

    TestCase {
        id: testCase
        name: "ResultParts"
        when: windowShown

        readonly property AppShell shell: preview.shell
        property var events: []

        function init() {
            TestDesktop.clear()
            events = []
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            tryVerify(() => !shell.cleanController.isCleaning, 20000)
        }

        function cleanup() {
            root.Window.window.Skin.skin = "classic"
            shell.cleanController.dismissPendingPlan()
        }

        function itemIDs(count) {
            const ids = []
            for (let i = 0; i < count && i < shell.scanController.items.count; ++i)
                ids.push(shell.scanController.items.get(i).id)
            return ids
        }

        function indexOfPath(path) {
            for (let i = 0; i < shell.scanController.items.count; ++i) {
                if (shell.scanController.items.get(i).path === path)
                    return i
            }
            return -1
        }

        function openMenu(row) {
            const menu = createTemporaryObject(menuComponent, root, { item: shell.scanController.items.get(row) })
            verify(menu)
            menu.inspect.connect(() => events.push("inspect"))
            menu.close.connect(() => events.push("close"))
            menu.exclude.connect(() => events.push("exclude"))
            return menu
        }

        function entry(menu, name) {
            const found = findChild(menu, "cleanItemContextMenu." + name)
            verify(found, name)
            return found
        }

        function cleanFirst(count) {
            shell.scanController.setSelected(false, itemIDs(shell.scanController.items.count))
            shell.scanController.setSelected(true, itemIDs(count))
            shell.cleanController.prepareClean()
            verify(shell.cleanController.pendingPlanAllowsItems)
            shell.cleanController.confirmClean()
            tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.hasLastOperation, 20000)
            // The page takes the outcome in with the clean's removals.
            tryVerify(() => !resultsPresenter.isCleaning && resultsPresenter.hasLastOperation)
        }

        // --- Processing card

        // A clean or a restore in progress: the platform's busy spinner in the skin's accent,
        // turning while the card shows, and no turning symbol.
        function test_processingCardSpinsInTheAccent_data() {
            return [{ tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" }]
        }
        function test_processingCardSpinsInTheAccent(data) {
            root.Window.window.Skin.skin = data.skin
            const card = createTemporaryObject(processingComponent, root)
            verify(card)
            const spinner = findChild(card, "skinSpinner")
            verify(spinner, "spinner")
            verify(spinner.running)
            compare(String(spinner.color), String(card.Skin.palette.accent))
            verify(spinner.contentItem.turning)
            card.visible = false
            verify(!spinner.running)
        }

        // --- Banner

        function test_bannerUndoPressedTwiceRunsOneRestore() {
            cleanFirst(3)
            verify(banner.visible)
            const summary = findChild(banner, "cleanResultBanner.summary")
            verify(summary.text.startsWith("已移入废纸篓 3 项 · 约 "), summary.text)
            verify(findChild(banner, "cleanResultBanner.trashNote").visible)
            verify(!findChild(banner, "cleanResultBanner.failures").visible)
            const undo = findChild(banner, "cleanResultBanner.undo")
            verify(undo.enabled)

            restored.clear()
            const started = []
            banner.undoStarted.connect(() => started.push(true))
            mouseClick(undo)
            // The restore runs: the button is off at once, so the second press goes nowhere.
            verify(shell.cleanController.isCleaning)
            verify(!undo.enabled)
            mouseClick(undo)
            banner.undo()
            tryCompare(restored, "count", 1, 20000)
            tryVerify(() => !shell.cleanController.isCleaning && !resultsPresenter.isCleaning)
            compare(started.length, 1)
            compare(shell.cleanController.lastOperation.restoredCount, 3)
            compare(shell.cleanController.lastOperation.trashedCount, 0)
            compare(summary.text, "已恢复 3 项")
            verify(!findChild(banner, "cleanResultBanner.trashNote").visible)
            verify(!undo.enabled)
            // Nothing is left to put back: a later press starts nothing either.
            banner.undo()
            verify(!shell.cleanController.isCleaning)
            compare(restored.count, 1)

            // A new scan clears the operation and the banner goes.
            verify(preview.scanNow())
            verify(!banner.visible)
        }

        // An undo the history cannot record moves nothing: the banner turns to the warning
        // dress and says why, until a restore asked for starts.
        function test_bannerSaysWhyAnUndoWasRefused() {
            cleanFirst(2)
            const problem = findChild(banner, "cleanResultBanner.restoreProblem")
            verify(!problem.visible)
            compare(findChild(banner, "cleanResultBanner.symbol").name, "checkmark.circle.fill")

            verify(preview.blockHistory())
            restored.clear()
            mouseClick(findChild(banner, "cleanResultBanner.undo"))
            verify(!shell.cleanController.isCleaning)
            verify(problem.visible)
            compare(problem.text, resultsPresenter.restoreProblem)
            compare(problem.text.indexOf(Texts.t("清理历史无法写入，未移动任何文件：%@").split("%@")[0]), 0)
            compare(findChild(banner, "cleanResultBanner.symbol").name, "exclamationmark.triangle.fill")
            compare(banner.statusColor, banner.colors.orange)
            compare(shell.cleanController.lastOperation.trashedCount, 2)

            verify(preview.blockHistory(false))
            verify(banner.report.undo())
            verify(!problem.visible)
            tryCompare(restored, "count", 1, 20000)
            compare(findChild(banner, "cleanResultBanner.symbol").name, "checkmark.circle.fill")
        }

        // --- Item menu

        function test_menuInspectSelectRevealCopy() {
            const menu = openMenu(0)
            const item = shell.scanController.items.get(0)
            compare(findChild(menu, "cleanItemContextMenu.name").text,
                    item.displayName ? item.displayName : item.path.substring(item.path.lastIndexOf("/") + 1))

            mouseClick(entry(menu, "inspect"))
            compare(events, ["inspect", "close"])

            events = []
            verify(!shell.scanController.isSelected(item.id))
            compare(entry(menu, "select").title, "选中此文件")
            mouseClick(entry(menu, "select"))
            verify(shell.scanController.isSelected(item.id))
            compare(events, ["close"])
            compare(entry(menu, "select").title, "取消选择")
            mouseClick(entry(menu, "select"))
            verify(!shell.scanController.isSelected(item.id))

            events = []
            mouseClick(entry(menu, "reveal"))
            compare(TestDesktop.revealed, [item.path])
            compare(events, ["close"])

            events = []
            mouseClick(entry(menu, "copy"))
            compare(TestDesktop.copied, [item.path])
            compare(events, ["close"])
        }

        function test_menuDeleteClosesFirstThenPlansTheOneItem() {
            const menu = openMenu(1)
            const item = shell.scanController.items.get(1)
            let planWhenClosed = null
            menu.close.connect(() => planWhenClosed = shell.cleanController.hasPendingPlan)
            mouseClick(entry(menu, "delete"))
            compare(events, ["close"])
            compare(planWhenClosed, false)
            tryVerify(() => shell.cleanController.hasPendingPlan)
            compare(shell.cleanController.pendingAllowedCount + shell.cleanController.pendingSkippedCount, 1)
            verify(!shell.scanController.isSelected(item.id))
            // Nothing moved yet.
            verify(indexOfPath(item.path) >= 0)
        }

        function test_menuExcludeAddsOnceAndTakesTheItemOff() {
            const settings = preview.shell.settings
            const before = settings.scanExclusions.length
            const count = shell.scanController.itemCount
            const menu = openMenu(2)
            const item = shell.scanController.items.get(2)
            mouseClick(entry(menu, "exclude"))
            compare(events, ["close", "exclude"])
            compare(settings.scanExclusions.length, before + 1)
            compare(settings.scanExclusions[before].path, item.path)
            compare(indexOfPath(item.path), -1)
            verify(shell.scanController.itemCount < count)

            // The same menu once more: no second exclusion.
            events = []
            mouseClick(entry(menu, "exclude"))
            compare(settings.scanExclusions.length, before + 1)
            compare(events, ["close", "exclude"])
            settings.scanExclusions = []
        }

        function test_menuLooksByFamilyOfSkins() {
            const menu = openMenu(0)
            verify(!findChild(menu, "cleanItemContextMenu.banner").visible)
            verify(!findChild(menu, "cleanItemContextMenu.brackets").visible)
            compare(menu.width, 280)
            root.Window.window.Skin.skin = "eva"
            verify(findChild(menu, "cleanItemContextMenu.banner").visible)
            verify(findChild(menu, "cleanItemContextMenu.brackets").visible)
            compare(findChild(menu, "cleanItemContextMenu.delete").title, "删除此文件")
        }

        // A path wraps onto a second line before it is shortened, and then in the middle, so
        // that both its start and the item's own name stay readable.
        function test_menuPathTwoLinesShortenedInTheMiddle_data() {
            const folder = "/home/corvuser/.cache/"
            return [
                { tag: "short", path: folder + "thumbnails", lines: 1, whole: true },
                { tag: "two lines", path: folder + "a".repeat(30) + "/" + "b".repeat(10) + "/entry.bin",
                  lines: 2, whole: true },
                { tag: "long", path: folder + "a".repeat(90) + "/" + "b".repeat(90) + "/final-name.cache",
                  lines: 2, whole: false },
            ]
        }

        function test_menuPathTwoLinesShortenedInTheMiddle(data) {
            const menu = createTemporaryObject(menuComponent, root,
                                               { item: { id: "path-only", path: data.path, risk: "safe",
                                                         allocatedSize: 4096 } })
            verify(menu)
            const path = findChild(menu, "cleanItemContextMenu.path")
            tryCompare(path, "lineCount", data.lines)
            verify(!path.truncated)
            if (data.whole) {
                compare(path.text, data.path)
                return
            }
            verify(path.text.startsWith("/home/corvuser/.cache/aaa"), path.text)
            verify(path.text.endsWith("/final-name.cache"), path.text)
            verify(path.text.indexOf("\u2026") > 0, path.text)
        }

        // --- Empty state

        function test_noMatchResetClearsCategoryAndSearch() {
            const state = createTemporaryObject(emptyComponent, root, { noMatch: true })
            let resets = 0
            state.resetFiltersRequested.connect(() => ++resets)
            shell.resultsState.resultCategory = "log"
            shell.resultsState.query = "no-such-file"
            shell.resultsState.sort = "name"
            compare(findChild(state, "resultsEmptyState.title").text, "没有符合筛选的项")
            mouseClick(findChild(state, "resultsEmptyState.action"))
            compare(resets, 1)
            compare(shell.resultsState.resultCategory, "")
            compare(shell.resultsState.query, "")
            compare(shell.resultsState.sort, "name")
            verify(!findChild(state, "resultsEmptyState.settings").visible)
            shell.resultsState.sort = "size"
        }
    }
}
