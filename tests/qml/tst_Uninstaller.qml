import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The uninstaller page over a fixture /Applications and home at 1000 × 690: an app chosen
// from the grid, two leftovers ticked and the uninstall confirmed, all by keyboard; the
// bundle and the ticked leftovers are in the Trash and the history has the operation. Also
// the empty inventory and the command-line mode.
KeysTestCase {
    id: testCase
    name: "Uninstaller"
    when: windowShown
    width: 1000
    height: 690

    Component {
        id: pageComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias page: page
            property alias uninstaller: uninstaller
            property alias preview: preview
            property string state: "live"

            ShellPreview {
                id: preview
                content: "junk"
            }
            UninstallerPreview {
                id: uninstaller
                state: host.state
            }
            UninstallerView {
                id: page
                anchors.fill: parent
                cleanController: preview.shell.cleanController
                pageModel: uninstaller.models
                scansOnAppear: uninstaller.state === "live"
            }
        }
    }

    Component {
        id: leftoverRowComponent
        UninstallerLeftoverRow {
            width: 320
            leftoverId: "cache"
            kind: "缓存"
            sizeText: "12 KB"
            selected: false
        }
    }

    function makePage(state) {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem, {state: state})
        verify(host)
        waitForRendering(host.page)
        return host
    }

    function toggleOf(host, kind) {
        const row = findChild(host.page, "uninstallerLeftoverRow." + kind)
        verify(row, kind)
        const toggle = findChild(row, "uninstallerLeftoverRow.toggle")
        verify(toggle)
        return toggle
    }

    function test_chooseAndUninstallByKeyboard() {
        const host = makePage("live")
        const presenter = host.page.presenter
        tryCompare(presenter, "listState", "list", 10000)
        const grid = findChild(host.page, "uninstallerAppList.grid")
        verify(grid)
        compare(grid.count, 4)
        compare(presenter.countText, "4 项")
        compare(presenter.hasSelection, false)
        verify(!findChild(host.page, "uninstallerView.actionCard").visible)

        grid.forceActiveFocus()
        compare(grid.currentIndex, 0)
        pressOn(grid, Qt.Key_Right)
        pressOn(grid, Qt.Key_Left)
        pressOn(grid, Qt.Key_Space)
        tryCompare(presenter, "appName", "Nimbus Notes")
        tryCompare(presenter, "isSearchingLeftovers", false)
        tryVerify(() => presenter.appSizeText !== "大小待确认")
        compare(presenter.lastUsedLine, "上次使用 无记录")
        compare(presenter.leftovers.count, 3)
        compare(presenter.actionTitle, "卸载应用")
        verify(findChild(host.page, "uninstallerView.actionCard").visible)

        toggleOf(host, "缓存").forceActiveFocus()
        pressOn(toggleOf(host, "缓存"), Qt.Key_Space)
        pressOn(toggleOf(host, "缓存"), Qt.Key_Tab)
        verify(toggleOf(host, "应用数据").activeFocus)
        pressOn(toggleOf(host, "应用数据"), Qt.Key_Space)
        tryCompare(presenter, "leftoverCountText", "已选 2 项")
        compare(presenter.actionTitle, "卸载应用与所选残留")

        const button = findChild(host.page, "uninstallerActionBar.uninstall")
        button.forceActiveFocus()
        pressOn(button, Qt.Key_Space)
        tryCompare(presenter, "confirming", true)
        compare(presenter.confirmationMessage,
                "将把「Nimbus Notes」及 2 项所选关联文件移入废纸篓，可在删除历史中恢复。")
        const alert = host.page.confirmAlert.presented ? host.page.confirmAlert : null
        if (alert) {
            tryCompare(alert, "opened", true)
            pressOn(alert.cancelButton, Qt.Key_Tab)
            verify(alert.confirmButton.activeFocus)
            pressOn(alert.confirmButton, Qt.Key_Space)
        } else {
            mouseClick(findChild(host.page.confirmDialog, "confirmConfirm"))
        }

        tryVerify(() => presenter.statusText.startsWith("已移入废纸篓 3 项"), 10000)
        compare(presenter.statusIsError, false)
        compare(presenter.hasSelection, false)
        compare(grid.count, 3)
        const apps = host.uninstaller.applications
        const library = host.uninstaller.home + "/Library/"
        verify(!host.uninstaller.exists(apps + "/Nimbus Notes.app"))
        verify(!host.uninstaller.exists(library + "Caches/org.nimbus.notes"))
        verify(!host.uninstaller.exists(library + "Application Support/org.nimbus.notes"))
        verify(host.uninstaller.exists(library + "Preferences/org.nimbus.notes.plist"))
        compare(host.uninstaller.trashCount(), 3)
        verify(host.preview.shell.cleanController.hasLastOperation)
        // Its action bar gone, the keyboard is on the apps left.
        tryVerify(() => grid.activeFocus, 5000, "the grid has the focus after the uninstall: " + testCase.Window.activeFocusItem)
    }

    function detailSheet(host) {
        const popup = host.page.detailPopup
        tryCompare(popup, "opened", true)
        const loader = popup.contentItem
        tryVerify(() => loader.item !== null)
        return loader.item
    }

    // Return on a card opens its detail sheet; the sheet's checklist is the page's, ticks
    // survive a cancelled confirmation, and confirming hands the uninstall to the page.
    function test_detailSheetByKeyboard() {
        const host = makePage("live")
        const presenter = host.page.presenter
        tryCompare(presenter, "listState", "list", 10000)
        const grid = findChild(host.page, "uninstallerAppList.grid")
        grid.forceActiveFocus()
        pressOn(grid, Qt.Key_Return)
        tryCompare(presenter, "showsDetails", true)
        const sheet = detailSheet(host)
        const details = sheet.presenter
        compare(details.name, "Nimbus Notes")
        tryCompare(presenter, "isSearchingLeftovers", false)
        tryVerify(() => details.sizeText !== "计算中…")
        compare(details.lastUseText, "无记录")
        compare(details.useCountText, "无记录")
        verify(details.countLine.startsWith("0/3 项 · "))
        compare(details.confirmationMessage, "将把「Nimbus Notes」移入废纸篓，可在删除历史中恢复。")

        // The sheet opens on its checklist: Space ticks without a Tab first.
        const rows = findChild(sheet, "uninstallerDetailSheet.leftovers")
        pressOn(rows, Qt.Key_Space)
        pressOn(rows, Qt.Key_Down)
        pressOn(rows, Qt.Key_Space)
        tryVerify(() => details.countLine.startsWith("2/3 项 · "))
        compare(presenter.leftoverCountText, "已选 2 项")

        details.requestUninstall()
        compare(details.confirming, true)
        compare(details.confirmationMessage,
                "将把「Nimbus Notes」及 2 项所选关联文件移入废纸篓，可在删除历史中恢复。")
        details.cancelConfirmation()
        compare(presenter.showsDetails, true)
        compare(presenter.leftoverCountText, "已选 2 项")

        // Escape closes the sheet and leaves the choice as it was; the keys are back on the apps.
        sheet.forceActiveFocus()
        pressOn(sheet, Qt.Key_Escape)
        tryCompare(presenter, "showsDetails", false)
        compare(presenter.appName, "Nimbus Notes")
        tryVerify(() => grid.activeFocus, 5000, "after Escape: " + testCase.Window.activeFocusItem)

        // The search field and the sort box are Tab stops before the apps.
        pressOn(grid, Qt.Key_Backtab)
        const sort = findChild(host.page, "uninstallerAppList.sort")
        tryVerify(() => sort.activeFocus, 2000, "Backtab from the apps: " + testCase.Window.activeFocusItem)
        pressOn(sort, Qt.Key_Backtab)
        const search = findChild(host.page, "uninstallerAppList.search")
        tryVerify(() => search.activeFocus, 2000, "Backtab from the sort box: " + testCase.Window.activeFocusItem)
        pressOn(search, Qt.Key_Tab)
        tryVerify(() => sort.activeFocus, 2000, "Tab from the search field: " + testCase.Window.activeFocusItem)
        pressOn(sort, Qt.Key_Tab)
        verify(grid.activeFocus)

        grid.forceActiveFocus()
        pressOn(grid, Qt.Key_Return)
        const again = detailSheet(host)
        again.presenter.requestUninstall()
        again.presenter.confirm()
        compare(presenter.showsDetails, false)
        tryVerify(() => presenter.statusText.startsWith("已移入废纸篓 3 项"), 10000)
        verify(!host.uninstaller.exists(host.uninstaller.applications + "/Nimbus Notes.app"))
    }

    function test_detailSheetOfARunningApp() {
        const host = makePage("running")
        const presenter = host.page.presenter
        for (let i = 0; i < presenter.apps.count; ++i) {
            if (presenter.apps.get(i).name === "Pixel Forge")
                presenter.openDetails(presenter.apps.get(i).appId)
        }
        tryCompare(presenter, "showsDetails", true)
        const sheet = detailSheet(host)
        compare(sheet.presenter.isRunning, true)
        compare(sheet.presenter.uninstallEnabled, false)
        verify(findChild(sheet, "uninstallerDetailSheet.runningWarning").visible)
        sheet.presenter.requestUninstall()
        compare(sheet.presenter.confirming, false)
        mouseClick(findChild(sheet, "uninstallerDetailSheet.close"))
        tryCompare(presenter, "showsDetails", false)
    }

    function test_aRunningAppCannotBeUninstalled() {
        const host = makePage("running")
        const presenter = host.page.presenter
        compare(presenter.appName, "Pixel Forge")
        verify(findChild(host.page, "uninstallerActionBar.running").visible)
        verify(!findChild(host.page, "uninstallerActionBar.uninstall").enabled)
        presenter.requestUninstall()
        compare(presenter.confirming, false)
    }

    // The chosen app's name takes the lines it needs at the pane's width, so a short name
    // keeps its version right under it and both stay clear of the path below.
    function test_detailNameSitsOverItsVersion() {
        const host = makePage("running")
        const name = findChild(host.page, "uninstallerDetailPane.name")
        const version = findChild(host.page, "uninstallerDetailPane.version")
        const path = findChild(host.page, "uninstallerDetailPane.path")
        verify(name && version && path)
        compare(name.text, "Pixel Forge")
        tryVerify(() => name.width > name.contentWidth)
        compare(name.lineCount, 1)
        const bottom = item => item.mapToItem(host.page, 0, item.height).y
        const top = item => item.mapToItem(host.page, 0, 0).y
        tryVerify(() => Math.abs(top(version) - (top(name) + name.contentHeight + 3)) <= 1)
        verify(bottom(version) <= top(path))
    }

    // A leftover's path takes up to two lines in the page's type, shortened in the middle, so
    // both its folder and its name stay readable.
    function test_leftoverPathTwoLinesShortenedInTheMiddle_data() {
        const folder = "/home/corvuser/.config/"
        return [
            { tag: "short", path: folder + "PixelForge", lines: 1, whole: true },
            { tag: "long", path: folder + "a".repeat(80) + "/" + "b".repeat(80) + "/settings.plist",
              lines: 2, whole: false },
        ]
    }

    function test_leftoverPathTwoLinesShortenedInTheMiddle(data) {
        const row = createTemporaryObject(leftoverRowComponent, testCase.Window.window.contentItem,
                                          { path: data.path })
        verify(row)
        const path = findChild(row, "uninstallerLeftoverRow.path")
        verify(path)
        compare(path.font.family, Skin.style.fonts.page)
        tryCompare(path, "lineCount", data.lines)
        verify(!path.truncated)
        if (data.whole) {
            compare(path.text, data.path)
            return
        }
        verify(path.text.startsWith("/home/corvuser/.config/aaa"), path.text)
        verify(path.text.endsWith("/settings.plist"), path.text)
        verify(path.text.indexOf("\u2026") > 0, path.text)
    }

    function test_emptyInventorySaysWhereItLooks() {
        const host = makePage("empty")
        compare(host.page.presenter.listState, "empty")
        const detail = findChild(host.page, "uninstallerAppList.emptyDetail")
        verify(detail.visible)
        verify(detail.text.indexOf("/Applications") >= 0)
        verify(findChild(host.page, "uninstallerDetailPane.empty").visible)
    }

    // The mode switch is one Tab stop; the arrows choose the neighbouring mode and the current
    // segment is the selected one for assistive tools.
    function test_modeSwitchByKeyboard() {
        const host = makePage("list")
        const modes = findChild(host.page, "uninstallerView.mode")
        verify(modes)
        const apps = findChild(modes, "uninstallerModeSwitch.apps")
        const commandLine = findChild(modes, "uninstallerModeSwitch.commandLine")
        verify(apps && commandLine)
        verify(apps.Accessible.selected && !commandLine.Accessible.selected)
        // From the search field back over 重新扫描 to the switch, as a user tabs.
        const search = findChild(host.page, "uninstallerAppList.search")
        search.forceActiveFocus(Qt.TabFocusReason)
        for (let tabs = 0; !modes.activeFocus && tabs < 4; ++tabs)
            pressOn(host.page.Window.activeFocusItem, Qt.Key_Tab, Qt.ShiftModifier)
        pressOn(modes, Qt.Key_Right)
        compare(host.page.presenter.mode, "commandLine")
        verify(commandLine.Accessible.selected && !apps.Accessible.selected)
        pressOn(modes, Qt.Key_Right)
        compare(host.page.presenter.mode, "commandLine")
        pressOn(modes, Qt.Key_Left)
        compare(host.page.presenter.mode, "apps")
    }

    function test_commandLineModeShowsThePackages() {
        const host = makePage("list")
        const view = findChild(host.page, "commandLineUninstallerView")
        verify(!view.visible)
        host.page.presenter.mode = "commandLine"
        verify(view.visible)
        verify(!findChild(host.page, "uninstallerView.apps").visible)
        tryVerify(() => host.page.packagePresenter.listState === "list")
    }

    // The totals and the button share a row while their ideal widths fit the bar, whatever
    // the window's width; only when they do not does the button go under them, full width,
    // its title allowed a second line. The fixture's row needs about 340 of the bar (its
    // totals, the gap and the button, with the bar's margins), so a bar under 560 that still
    // holds one row is where the measured rule and a fixed 560 breakpoint part.
    Component {
        id: actionBarComponent
        UninstallerActionBar {}
    }

    function test_actionBarArrangementIsMeasured_data() {
        return [
            { tag: "wide", width: 700, stacked: false },
            { tag: "under 560, the row still fits", width: 420, stacked: false },
            { tag: "narrower than the row", width: 300, stacked: true },
        ]
    }

    function test_actionBarArrangementIsMeasured(data) {
        const host = makePage("running")
        const bar = createTemporaryObject(actionBarComponent, host,
                                          { presenter: host.page.presenter, width: data.width })
        verify(bar)
        const button = findChild(bar, "uninstallerActionBar.uninstall")
        tryVerify(() => button.implicitWidth > 0 && button.width > 0)
        compare(bar.stacked, data.stacked)
        const title = findChild(button, "uninstallerActionButton.title")
        const range = findChild(bar, "uninstallerActionBar.range")
        const at = item => item.mapToItem(bar, 0, 0)
        if (data.stacked) {
            // Under the totals, across the bar.
            tryCompare(button, "width", data.width - 32)
            compare(title.maximumLineCount, 2)
            verify(at(button).y >= at(range).y + range.height)
        } else {
            // Beside the totals, at its own width, inside the bar's right margin.
            tryCompare(button, "width", button.implicitWidth)
            compare(title.maximumLineCount, 1)
            verify(at(button).x >= at(range).x + range.width)
            verify(at(button).x + button.width <= data.width - 16 + 0.5)
        }
    }

    // The bar keeps the row wherever the row fits, also under 560 (no fixed breakpoint).
    function test_actionBarKeepsItsRowWhereverItFits() {
        const host = makePage("running")
        const bar = findChild(host.page, "uninstallerActionBar")
        verify(bar)
        host.width = 560
        tryVerify(() => bar.width > 0 && bar.width < 560)
        verify(!bar.stacked)
        const button = findChild(bar, "uninstallerActionBar.uninstall")
        tryCompare(button, "width", button.implicitWidth)
    }

    function test_packageConfirmationFollowsTheSkin_data() {
        return [{ tag: "classic", skin: "classic", alert: true }, { tag: "steam", skin: "steam", alert: false }]
    }

    // As the app's question: the desktop alert under the classic skin, the skinned dialog
    // under the console skins, never both.
    function test_packageConfirmationFollowsTheSkin(data) {
        testCase.Window.window.Skin.skin = data.skin
        const host = makePage("list")
        host.page.presenter.mode = "commandLine"
        const packages = host.page.packagePresenter
        tryVerify(() => packages.listState === "list", 10000)
        packages.selectRow(0)
        tryVerify(() => packages.canUninstall)
        packages.requestUninstall()
        verify(packages.confirming)
        compare(findChild(host.page, "uninstallerView.packageAlert").presented, data.alert)
        compare(findChild(host.page, "uninstallerView.packageConfirm").isPresented, !data.alert)
        packages.cancelUninstall()
        verify(!packages.confirming)
        testCase.Window.window.Skin.skin = "classic"
    }
}
