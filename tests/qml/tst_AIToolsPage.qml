import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The AI-tools page over a fixture home: its states, a scan, ticking and the clean with a
// tool that starts before the move, the filter, the keyboard and the scope sheet.
KeysTestCase {
    id: testCase
    name: "AIToolsPage"
    when: windowShown
    width: 1000
    height: 760

    Component {
        id: pageComponent
        Item {
            id: holder
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            property string startState: "results"
            // The one history the page's moves land in.
            ShellPreview { id: historyShell }
            AIToolsPreview {
                id: preview
                state: holder.startState
            }
            AIToolsView {
                id: view
                anchors.fill: parent
                keptModel: preview.model
                cleanController: historyShell.shell.cleanController
            }
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function page(state) {
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem, { startState: state })
        verify(holder)
        return holder
    }

    function control(view, name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    // The check box of a unit's row in the list on screen (side by side at this width).
    function check(view, ruleID) {
        const rows = control(view, "aiToolsView.rows")
        tryVerify(() => rows.itemAtIndex(0) !== null)
        for (let i = 0; i < rows.count; ++i) {
            const item = rows.itemAtIndex(i)
            if (item && item.rowID === ruleID)
                return control(item, "aiToolsView.check." + ruleID)
        }
        fail("no row " + ruleID)
    }

    function test_states_data() {
        return [
            { tag: "intro", state: "intro", main: "intro", status: false, button: "开始扫描" },
            { tag: "scanning", state: "scanning", main: "scanning", status: true, button: "取消扫描" },
            { tag: "results", state: "results", main: "results", status: true, button: "重新扫描" },
            { tag: "empty", state: "empty", main: "empty", status: true, button: "重新扫描" },
        ]
    }

    function test_states(data) {
        const view = page(data.state).view
        compare(view.presenter.mainState, data.main)
        compare(control(view, "aiToolsView.intro").visible, data.main === "intro")
        compare(control(view, "aiToolsView.scanning").visible, data.main === "scanning")
        compare(control(view, "aiToolsView.empty").visible, data.main === "empty")
        compare(control(view, "aiToolsView.results").visible, data.main === "results")
        compare(control(view, "aiToolsView.status").visible, data.status)
        compare(control(view, "aiToolsView.filterBar").visible, data.status)
        compare(control(view, "aiToolsView.cleanBar").visible, data.status)
        compare(control(view, "aiToolsView.scanButton").text, Texts.t(data.button))
        compare(control(view, "aiToolsView.progressPanel").visible, data.main === "scanning")
        if (data.main === "scanning") {
            compare(view.presenter.progressTitle, Texts.f("正在检查 %@…", [Texts.t("安装下载缓存")]))
            compare(control(view, "aiToolsView.progressCounter").text, "2/7")
        }
        if (data.main === "results") {
            // Caches first (Codex, Claude, DeepSeek Harness), then logs; the first unit shown.
            compare(view.presenter.rows.count, 2 + 7)
            compare(view.presenter.rows.get(0).rowID, "group.cache")
            compare(view.presenter.rows.get(1).rowID, "ai.codex.cache")
            compare(view.presenter.detailTitle, Texts.t("应用缓存"))
            compare(control(view, "aiToolsView.selectionSummary").text, Texts.t("尚未选择清理项目"))
            verify(!control(view, "aiToolsView.clean").enabled)
        }
    }

    function test_scanOfTheFixtureHome() {
        const view = page("intro").view
        mouseClick(control(view, "aiToolsView.introScan"))
        // The presenter reads the model's phase at once and lists its rows once per turn: wait
        // for the finished scan's rows, as the page shows them.
        tryCompare(view.presenter, "phase", "finished", 20000)
        tryCompare(view.presenter.rows, "count", 9)
        compare(view.presenter.mainState, "results")
        compare(view.presenter.toolsLine, Texts.f("已检查 %lld 个工具 · %lld 个可清理项目", [3, 7]))
        compare(view.presenter.missingToolsNote, "")
        compare(control(view, "aiToolsView.scanButton").text, Texts.t("重新扫描"))
    }

    function test_cleanWithAToolStartingBeforeTheMove() {
        const holder = page("results")
        const view = holder.view
        mouseClick(check(view, "ai.codex.cache"))
        mouseClick(check(view, "ai.claude.cache"))
        tryVerify(() => view.presenter.selectionSummary.indexOf(Texts.f("已选 %lld 项 · %@", [2, ""])) === 0)
        tryCompare(control(view, "aiToolsView.selectionHint"), "text", Texts.t("执行前再次检查运行状态，通过后移入废纸篓。"))
        verify(control(view, "aiToolsView.clearSelection").visible)

        mouseClick(control(view, "aiToolsView.clean"))
        // The skinned dialog, under classic too.
        tryVerify(() => view.confirmDialog.isPresented)
        compare(findChild(view.confirmDialog, "confirmTitle").text, Texts.t("确认清理所选项目？"))
        verify(view.presenter.confirmationMessage.indexOf("Codex · 1 项 · ") === 0)
        // Claude starts while the confirmation is open.
        holder.preview.claudeRunning = true
        mouseClick(findChild(view.confirmDialog, "confirmConfirm"))
        tryVerify(() => !view.presenter.isVerifying && view.presenter.message.indexOf(Texts.t("可在「删除历史」中尝试恢复。")) > 0, 20000)

        // The Codex cache went to the fixture Trash; Claude started, so its download stayed.
        verify(!holder.preview.exists("Library/Caches/com.openai.codex/Cache.db"))
        verify(holder.preview.exists(".cache/claude/claude-2.1.3-linux-x64.zip"))
        verify(holder.preview.trashedCount() >= 1)
        verify(view.presenter.message.indexOf("未能移入废纸篓") > 0)
        verify(view.presenter.message.indexOf(Texts.t("另有 %lld 项被跳过。").replace("%lld", "1")) < 0)
        compare(view.presenter.selectionSummary, Texts.t("尚未选择清理项目"))
        // The Codex cache unit is gone; the Claude unit stays.
        // After the rescan that follows the clean, which runs in the background.
        tryVerify(() => view.presenter.rows.get(1).rowID === "ai.claude.cache", 20000)
    }

    function test_dismissedConfirmationKeepsTheSelection() {
        const view = page("confirm").view
        tryVerify(() => view.confirmDialog.isPresented)
        mouseClick(findChild(view.confirmDialog, "confirmCancel"))
        tryVerify(() => !view.presenter.confirming)
        compare(control(view, "aiToolsView.selectionSummary").text.indexOf(Texts.f("已选 %lld 项 · %@", [2, ""])), 0)
    }

    function test_filterAndHiddenSelection() {
        const view = page("results").view
        mouseClick(check(view, "ai.codex.cache"))
        mouseClick(control(view, "aiToolsView.chip.claude"))
        tryCompare(control(view, "aiToolsView.listCount"), "text", Texts.f("%lld 项", [2]))
        compare(view.presenter.detailID, "ai.claude.cache")
        compare(control(view, "aiToolsView.selectionHint").text, Texts.f("其中 %lld 项位于其他工具筛选下。", [1]))
        mouseClick(control(view, "aiToolsView.clearSelection"))
        tryCompare(control(view, "aiToolsView.selectionSummary"), "text", Texts.t("尚未选择清理项目"))
    }

    // A row's summary shows its unit; the size column beside it does nothing.
    function test_onlyTheSummaryShowsTheUnit() {
        const view = page("results").view
        const claude = check(view, "ai.claude.cache").parent.parent.parent
        const codex = check(view, "ai.codex.cache").parent.parent.parent
        compare(claude.rowID, "ai.claude.cache")
        compare(codex.rowID, "ai.codex.cache")
        compare(view.presenter.detailID, "ai.codex.cache")
        mouseClick(control(claude, "aiToolsView.summary.ai.claude.cache"))
        tryCompare(view.presenter, "detailID", "ai.claude.cache")
        mouseClick(control(codex, "aiToolsView.size.ai.codex.cache"))
        // Ticking the shown unit refreshes the page after the click above has been handled.
        mouseClick(check(view, "ai.claude.cache"))
        tryVerify(() => view.presenter.detailTicked)
        compare(view.presenter.detailID, "ai.claude.cache")
    }

    // A filter bar wider than a narrow page scrolls sideways, so the last chip can be reached.
    function test_narrowFilterBarScrollsSideways() {
        const holder = page("results")
        holder.anchors.fill = undefined
        holder.width = 360
        holder.height = 760
        const view = holder.view
        const scroll = control(view, "aiToolsView.filterScroll")
        tryVerify(() => scroll.width > 0 && scroll.contentWidth > scroll.width)
        verify(scroll.interactive)
        compare(scroll.contentX, 0)
        // Dragged leftwards as far as it goes.
        mouseDrag(scroll, scroll.width - 10, scroll.height / 2, -(scroll.width - 20), 0)
        tryVerify(() => scroll.contentX > 0)
        tryVerify(() => !scroll.moving)
        if (scroll.contentX < scroll.contentWidth - scroll.width - 1)
            mouseDrag(scroll, scroll.width - 10, scroll.height / 2, -(scroll.width - 20), 0)
        tryVerify(() => !scroll.moving)
        const last = control(view, "aiToolsView.chip.dsh")
        const shown = last.mapToItem(scroll, 0, 0).x + last.width
        verify(shown <= scroll.width + 1, "the last chip scrolled into view")
        mouseClick(last)
        tryVerify(() => last.selected)
    }

    function test_keyboardTicksAndShowsUnits() {
        const view = page("results").view
        const rows = findChild(view, "aiToolsView.rows")
        verify(rows)
        // The list copy on screen (side by side at this width) takes the keyboard.
        rows.forceActiveFocus()
        compare(rows.currentIndex, 1)
        pressOn(rows, Qt.Key_Down)
        pressOn(rows, Qt.Key_Space)
        compare(view.presenter.selectionSummary.indexOf(Texts.f("已选 %lld 项 · %@", [1, ""])), 0)
        pressOn(rows, Qt.Key_Return)
        compare(view.presenter.detailID, "ai.claude.cache")
        verify(view.presenter.detailTicked)
    }

    function test_noticesAndScopeSheet() {
        const view = page("notices").view
        compare(view.presenter.blockedLines.length, 1)
        verify(control(view, "aiToolsView.blockedNotice").visible)
        compare(view.presenter.warningText, Texts.f("部分目录无法读取（%lld 项），已跳过。", [2]))
        compare(view.presenter.scanStateLine, Texts.t("扫描已取消，保留已检查结果。"))

        mouseClick(control(view, "aiToolsView.scopeButton"))
        tryVerify(() => view.scopeSheet.opened)
        const words = []
        for (let i = 0; i < view.presenter.scopeRows.count; ++i) {
            const row = view.presenter.scopeRows.get(i)
            if (row.kind === "tool")
                words.push(row.detail)
        }
        compare(words, [Texts.t("已安装"), Texts.t("已安装"), Texts.t("运行中")])
        mouseClick(findChild(view.scopeSheet.contentItem, "aiToolsView.scopeDone"))
        tryVerify(() => !view.scopeSheet.visible)
        compare(view.presenter.showsScope, false)

        view.presenter.showsScope = true
        tryVerify(() => view.scopeSheet.opened)
        pressOn(view.scopeSheet, Qt.Key_Escape)
        tryVerify(() => !view.presenter.showsScope)
    }

    // Under a unit of several paths, "复制路径" is a borderless accent label like the rows'
    // own copy symbols, not a button.
    function test_copyAllPathsIsAPlainLabel() {
        const view = page("results").view
        tryCompare(view.presenter, "detailTitle", Texts.t("应用缓存"))
        verify(view.presenter.detailPaths.length >= 2)
        // The pane of the arrangement on screen (the other one is hidden).
        const shown = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "aiToolsView.copyAllPaths" && child.visible)
                    shown.push(child)
                walk(child)
            }
        }
        walk(view)
        compare(shown.length, 1)
        const copyAll = shown[0]
        compare(copyAll.background, null)
        compare(copyAll.text, Texts.t("复制路径"))
    }

    function test_everySkinDrawsTheResults() {
        const view = page("results").view
        for (const skin of ["classic", "cyberpunk", "eva", "industrial", "precision", "steam", "resonance"]) {
            testCase.Window.window.Skin.skin = skin
            compare(control(view, "aiToolsView.consoleStrip").visible, skin !== "classic", skin)
            compare(control(view, "aiToolsView.mark").visible, skin === "cyberpunk" || skin === "eva", skin)
            compare(control(view, "aiToolsView.brass").visible, skin === "steam", skin)
        }
    }
}
