import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// What a keyboard user meets on the pages around the results, at the minimum window size:
// the index page's clean result and skip reason scrolled into view, Page Up and Page Down
// on a scrolling page, the Trash row's and the index page's "…" menus by keys, the folder
// picker going up by Return on ↑, Backspace and Alt+Up, the uninstaller's sort box as a Tab
// stop and the Trash's fixed order as a label that Tab passes, and the duplicates page's
// result strip clear of the list.
KeysTestCase {
    id: testCase
    name: "KeyboardLastPass"
    when: windowShown
    width: 1000
    height: 690

    // The page as wide as its area in the window at the minimum size; each case sets a height
    // at which the result lies below the first view (the sample page is shorter than a home's).
    Component {
        id: spotlightPage
        Item {
            width: 784
            height: 660
            property alias view: view
            ShellPreview { id: historyShell }
            SpotlightPreview { id: spotlight; state: "indexerRunning" }
            SpotlightCleanupView {
                id: view
                anchors.fill: parent
                keptModel: spotlight.model
                cleanController: historyShell.shell.cleanController
                loadsOnAppear: false
            }
        }
    }
    Component {
        id: trashPage
        Item {
            anchors.fill: parent
            property alias view: view
            TrashPreview { id: trash; state: "live" }
            TrashView { id: view; anchors.fill: parent; keptModel: trash.model }
        }
    }
    Component {
        id: uninstallerPage
        Item {
            anchors.fill: parent
            property alias view: view
            UninstallerPreview { id: apps; state: "list" }
            UninstallerView {
                id: view
                anchors.fill: parent
                cleanController: null
                pageModel: apps.models
                scansOnAppear: false
                Component.onCompleted: presenter.mode = "apps"
            }
        }
    }
    Component {
        id: duplicatesPage
        Item {
            anchors.fill: parent
            property alias view: view
            property alias preview: preview
            ShellPreview { id: preview; content: "duplicates" }
            DuplicateFilesView {
                id: view
                anchors.fill: parent
                settings: preview.shell.settings
                duplicateFiles: preview.shell.duplicateFiles
            }
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function focused() {
        return testCase.Window.window.activeFocusItem
    }

    function make(component) {
        const page = createTemporaryObject(component, testCase.Window.window.contentItem)
        verify(page)
        waitForRendering(page)
        return page
    }

    function control(view, name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    // The clean's result, below the page's edge at this size, scrolls into view once it shows;
    // with the keys on the page, Page Up and Page Down scroll it by a view.
    function test_indexPageShowsItsCleanResult_data() {
        return [ { tag: "eva", skin: "eva", height: 420 }, { tag: "classic", skin: "classic", height: 520 } ]
    }
    function test_indexPageShowsItsCleanResult(data) {
        testCase.Window.window.Skin.skin = data.skin
        const holder = createTemporaryObject(spotlightPage, testCase.Window.window.contentItem, { height: data.height })
        waitForRendering(holder)
        const view = holder.view
        const inView = item => {
            const area = item.mapToItem(holder, 0, 0, item.width, item.height)
            return item.visible && area.y >= 0 && area.y + area.height <= holder.height
        }
        const clean = control(view, "spotlightView.clean")
        let scroller = null
        for (let i = 0; i < view.children.length; ++i) {
            if (view.children[i].flickable !== undefined)
                scroller = view.children[i].flickable
        }
        verify(scroller)
        scroller.contentY = scroller.originY
        const before = scroller.contentY
        clean.forceActiveFocus(Qt.TabFocusReason)
        verify(clean.enabled)
        pressOn(clean, Qt.Key_Space)
        // The desktop alert opens on 取消, the skinned dialog on its confirming button.
        const confirm = data.skin === "classic" ? view.cleanAlert.confirmButton
                                                : findChild(control(view, "spotlightView.cleanDialog"), "confirmConfirm")
        if (data.skin === "classic")
            pressOn(view.cleanAlert.cancelButton, Qt.Key_Tab, Qt.NoModifier, "the alert has the keys")
        pressOn(confirm, Qt.Key_Return, Qt.NoModifier, "the confirming button has the keys")
        // One cache moved, Tracker's left while its miner runs: the keys stay on the clean
        // button, the page shows the result and the reason below it.
        const message = control(view, "spotlightView.lastMessage")
        tryVerify(() => message.text.length > 0, 10000)
        verify(message.text.indexOf(Texts.f("「%@」未移入废纸篓：%@", ["Tracker 3 缓存",
                                          Texts.f("App 正在运行（%@），跳过", ["tracker-miner-fs-3"])])) > 0, message.text)
        tryVerify(() => inView(message), 5000, "the result in view")
        verify(scroller.contentY > before, "the page scrolled to it")

        // Page Up and Page Down from a control of the page.
        const more = control(view, "spotlightView.moreActions")
        more.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 5 && !scroller.atYEnd; ++i)
            pressOn(more, Qt.Key_PageDown)
        verify(scroller.atYEnd, "Page Down reaches the end")
        const end = scroller.contentY
        verify(end > scroller.originY, "the page scrolls at this size")
        pressOn(more, Qt.Key_PageUp)
        compare(scroller.contentY, Math.max(scroller.originY, end - (scroller.height - 40)), "Page Up goes up by a view less a line")
        pressOn(more, Qt.Key_PageUp)
        pressOn(more, Qt.Key_PageUp)
        tryCompare(scroller, "contentY", scroller.originY)
        pressOn(more, Qt.Key_PageDown)
        tryVerify(() => scroller.contentY > scroller.originY)
        pressOn(more, Qt.Key_PageDown)
        pressOn(more, Qt.Key_PageDown)
        tryVerify(() => inView(message), 2000, "Page Down reaches the result")
    }

    // The index page's "…" menu is the same menu: it opens on its first entry, Home and End
    // go to the ends, Escape gives the keys back to "…".
    function test_indexPageMoreMenuByKeys() {
        const view = make(spotlightPage).view
        const more = control(view, "spotlightView.moreActions")
        const menu = control(view, "spotlightView.moreMenu")
        more.forceActiveFocus(Qt.TabFocusReason)
        pressOn(more, Qt.Key_Space)
        tryVerify(() => menu.opened)
        const entries = menu.keysList.entries()
        verify(entries.length >= 1)
        tryVerify(() => entries[0].activeFocus, 2000, "the first entry has the keys: " + focused())
        pressOn(entries[0], Qt.Key_End)
        verify(entries[entries.length - 1].activeFocus, "End goes to the last entry")
        pressOn(entries[entries.length - 1], Qt.Key_Home)
        verify(entries[0].activeFocus, "Home goes to the first entry")
        pressOn(entries[0], Qt.Key_Escape)
        tryVerify(() => !menu.visible)
        tryVerify(() => more.activeFocus, 2000, "the keys back on …: " + focused())
    }

    // The Trash row's menu opens on its entry by the menu key or Shift+F10, Escape gives the
    // keys back to the list.
    function test_trashRowMenuByKeys() {
        const view = make(trashPage).view
        const list = control(view, "trashView.list")
        tryVerify(() => list.count > 0)
        list.forceActiveFocus(Qt.TabFocusReason)
        pressOn(list, Qt.Key_Home)
        tryVerify(() => list.currentItem !== null)
        const row = list.currentItem.children[0]
        const menu = control(row, "trashRow.menu")
        for (const key of [[Qt.Key_Menu, Qt.NoModifier], [Qt.Key_F10, Qt.ShiftModifier]]) {
            // The list's current row has the keys.
            pressOn(list.currentItem, key[0], key[1])
            tryVerify(() => menu.opened)
            const reveal = findChild(menu.contentItem, "trashRow.menuReveal")
            tryVerify(() => reveal.activeFocus, 2000, "the entry has the keys")
            verify(reveal.highlighted)
            pressOn(reveal, Qt.Key_End)
            verify(reveal.activeFocus)
            pressOn(reveal, Qt.Key_Escape)
            tryVerify(() => !menu.visible)
            tryVerify(() => list.activeFocus, 2000, "the keys back on the list")
        }
    }

    // Return on ↑ goes up, as Space does; Backspace and Alt+Up go up from a row.
    function test_folderPickerGoesUpByKeys() {
        const page = make(duplicatesPage)
        const picker = page.view.folderPicker
        const home = page.preview.home
        const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
        picker.browser.folder = home
        picker.open()
        tryCompare(picker, "opened", true)
        tryVerify(() => list.count > 0)

        const enterFirstFolder = () => {
            let folderRow = null
            for (let i = 0; i < list.count && folderRow === null; ++i) {
                const item = list.itemAtIndex(i)
                if (item && item.isFolder)
                    folderRow = item
            }
            verify(folderRow, "a folder in " + picker.browser.folder)
            const path = folderRow.path
            picker.browser.enter(folderRow.modelData)
            tryCompare(picker.browser, "folder", path)
        }

        const up = findChild(picker.contentItem, "duplicateFolderPicker.up")
        enterFirstFolder()
        up.forceActiveFocus(Qt.TabFocusReason)
        pressOn(up, Qt.Key_Return)
        tryCompare(picker.browser, "folder", home, 2000, "Return on ↑ goes up")

        const fromRow = [[Qt.Key_Backspace, Qt.NoModifier, "Backspace"], [Qt.Key_Up, Qt.AltModifier, "Alt+Up"]]
        for (const key of fromRow) {
            enterFirstFolder()
            tryVerify(() => list.count > 0 && focused() && focused().parent === list.contentItem, 5000,
                      "a row has the keys: " + focused())
            const current = list.currentIndex
            pressOn(focused(), key[0], key[1])
            tryCompare(picker.browser, "folder", home, 2000, key[2] + " goes up")
            if (key[2] === "Alt+Up")
                verify(list.currentIndex === 0 || list.currentIndex === current)
        }
        // From 添加, where a folder without subfolders leaves the keys, Backspace goes up too.
        enterFirstFolder()
        const add = findChild(picker.footer, "duplicateFolderPicker.add")
        add.forceActiveFocus(Qt.TabFocusReason)
        pressOn(add, Qt.Key_Backspace)
        tryCompare(picker.browser, "folder", home, 2000, "Backspace on 添加 goes up")
        verify(picker.opened, "and leaves the picker open")
        tryVerify(() => focused() && focused().parent === list.contentItem, 5000,
                  "the parent folder's first row has the keys: " + focused())
        compare(list.currentIndex, 0)
        picker.close()
        tryCompare(picker, "visible", false)
    }

    // A row of the folder picker is one Tab stop with the list (its buttons are for the
    // pointer): Space ticks it, Right or Return opens it, End and Home go to the last and the
    // first row.
    function test_folderPickerRowIsOneStop() {
        const page = make(duplicatesPage)
        const picker = page.view.folderPicker
        const home = page.preview.home
        const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
        const up = findChild(picker.contentItem, "duplicateFolderPicker.up")
        const add = findChild(picker.footer, "duplicateFolderPicker.add")
        picker.browser.folder = home
        picker.open()
        tryCompare(picker, "opened", true)
        tryVerify(() => list.count > 1 && focused() && focused().parent === list.contentItem, 5000,
                  "the first row has the keys: " + focused())
        const first = focused()

        // Tab: from the row to 添加, from 取消 round to ↑ and on to the same row.
        pressOn(first, Qt.Key_Tab)
        compare(focused(), add, "one Tab from the row leaves the list")
        pressOn(add, Qt.Key_Backtab)
        compare(focused(), first, "Shift+Tab from 添加 is back on the row")
        pressOn(first, Qt.Key_Backtab)
        compare(focused(), up)
        pressOn(up, Qt.Key_Tab)
        compare(focused(), first, "Tab from ↑ reaches the row, not its check box")

        pressOn(first, Qt.Key_End)
        compare(list.currentIndex, list.count - 1, "End goes to the last row")
        tryVerify(() => focused() === list.itemAtIndex(list.count - 1), 2000, "the last row has the keys: " + focused())
        pressOn(focused(), Qt.Key_Home)
        compare(list.currentIndex, 0, "Home goes to the first row")
        tryVerify(() => focused() === list.itemAtIndex(0))

        // Space ticks the row, Right opens it, and the keys are on the new folder's first row.
        const row = focused()
        const path = row.path
        verify(row.isFolder, path)
        pressOn(row, Qt.Key_Space)
        compare(picker.browser.chosen.length, 1, "Space ticks the row")
        compare(picker.browser.chosen[0], path)
        pressOn(row, Qt.Key_Right)
        tryCompare(picker.browser, "folder", path, 2000, "Right opens the folder")
        tryVerify(() => focused() && (focused().parent === list.contentItem || focused() === add), 5000,
                  "the keys in the new folder: " + focused())

        // Return on ↑ where the parent has a parent too (↑ stays): the keys go on in the
        // parent's first row, as after Backspace.
        picker.browser.folder = home + "/Projects/assets"
        tryVerify(() => list.count > 0 && focused() && focused().parent === list.contentItem)
        up.forceActiveFocus(Qt.TabFocusReason)
        pressOn(up, Qt.Key_Return)
        tryCompare(picker.browser, "folder", home + "/Projects", 2000, "Return on ↑ goes up")
        verify(up.enabled)
        tryVerify(() => focused() && focused().parent === list.contentItem, 5000,
                  "the parent folder's first row has the keys: " + focused())
        compare(list.currentIndex, 0)
        picker.close()
        tryCompare(picker, "visible", false)
    }

    // After a clean by keys the result's strip stands apart between the list and the bar: the
    // list, the protected copies' card at its end included, stops a gap above the strip.
    function test_duplicatesResultStripCoversNothing_data() {
        return [ { tag: "eva", skin: "eva" }, { tag: "classic", skin: "classic" } ]
    }
    function test_duplicatesResultStripCoversNothing(data) {
        testCase.Window.window.Skin.skin = data.skin
        const page = make(duplicatesPage)
        const view = page.view
        const model = page.preview.shell.duplicateFiles
        const start = control(view.list, "duplicateFilesView.startScan")
        tryVerify(() => start.enabled)
        start.forceActiveFocus(Qt.TabFocusReason)
        pressOn(start, Qt.Key_Return)
        tryCompare(model, "phase", DuplicateFilesModel.Finished, 20000)
        tryCompare(view.presenter, "resultArea", "groupList")
        const bar = view.selectionBar
        bar.selectAllButton.forceActiveFocus(Qt.TabFocusReason)
        pressOn(bar.selectAllButton, Qt.Key_Space)
        tryVerify(() => bar.cleanButton.enabled)
        bar.cleanButton.forceActiveFocus(Qt.TabFocusReason)
        pressOn(bar.cleanButton, Qt.Key_Space)
        tryCompare(view.cleanAlert, "opened", true)
        pressOn(view.cleanAlert.confirmButton, Qt.Key_Return)
        tryCompare(view.presenter, "isCleaning", false, 10000)
        const strip = control(view, "duplicateFilesView.message")
        tryVerify(() => strip.visible && strip.height > 0)
        const protectedCard = control(view.list, "duplicateFilesView.protected")
        verify(protectedCard.visible)
        const stripTop = strip.mapToItem(view, 0, 0).y
        // The list ends a gap above the strip, so nothing of it runs on under the strip.
        const listBottom = view.list.mapToItem(view, 0, view.list.height).y
        verify(listBottom + 8 <= stripTop + 0.5, "the list ends above the strip: " + listBottom + " / " + stripTop)
        // Down the list to its end: the card's last line shows above the strip.
        const list = view.list
        const cardBottom = () => protectedCard.mapToItem(view, 0, protectedCard.height).y
        tryVerify(() => {
            // The list settles its estimate of the content's height as it moves.
            list.keepsTop = false
            list.contentY = list.originY + Math.max(0, list.contentHeight - list.height)
            return list.atYEnd
        }, 5000, "the list at its end")
        verify(cardBottom() <= stripTop, "the card ends above the strip: " + cardBottom() + " / " + stripTop)
    }

    // Tab stops on the uninstaller's sort box between its search and its grid. The Trash's
    // 按占用排列 only states the fixed order: Tab goes past it, from 取消全选 to the list.
    function test_sortControlsAreTabStops() {
        const apps = make(uninstallerPage).view
        const search = control(apps, "uninstallerAppList.search")
        const sort = control(apps, "uninstallerAppList.sort")
        search.forceActiveFocus(Qt.TabFocusReason)
        pressOn(search, Qt.Key_Tab)
        verify(sort.activeFocus, "Tab reaches the sort box: " + focused())
        verify(findChild(sort, "skinFocusRing").shown, "the sort box shows its ring")
        pressOn(sort, Qt.Key_Backtab)
        verify(search.activeFocus, "Shift+Tab goes back to the search")

        const trash = make(trashPage).view
        const clear = control(trash, "trashView.clearSelection")
        const order = control(trash, "trashView.order")
        const list = control(trash, "trashView.list")
        tryVerify(() => list.count > 0)
        verify(!order.activeFocusOnTab, "按占用排列 is no Tab stop")
        // A selection enables 取消全选, the last control before the label.
        mouseClick(control(trash, "trashView.selectAll"))
        tryVerify(() => clear.enabled)
        clear.forceActiveFocus(Qt.TabFocusReason)
        pressOn(clear, Qt.Key_Tab)
        verify(list.activeFocus, "Tab goes past 按占用排列 to the list: " + focused())
        verify(!order.activeFocus)
        pressOn(list, Qt.Key_Backtab)
        verify(clear.activeFocus, "Shift+Tab goes past it back to 取消全选: " + focused())
    }
}
