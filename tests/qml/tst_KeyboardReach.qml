import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// Controls a keyboard reaches and the focus after what it did, page by page: the index page's
// cache rows and 取消全选, Home and End in the Trash list, the privacy preview and the
// duplicates folder picker opening on a control (the picker's check box ring uncut).
KeysTestCase {
    id: testCase
    name: "KeyboardReach"
    when: windowShown
    width: 1000
    height: 760

    Component {
        id: spotlightPage
        Item {
            anchors.fill: parent
            property alias view: view
            SpotlightPreview { id: spotlight; state: "ready" }
            SpotlightCleanupView {
                id: view
                anchors.fill: parent
                keptModel: spotlight.model
                cleanController: null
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
        id: privacyPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: shell; content: "junk" }
            PrivacyPreview { id: privacy; state: "live"; home: shell.home; trashFolder: shell.trashFolder }
            PrivacyView {
                id: view
                anchors.fill: parent
                pageModel: privacy.models
                cleanController: shell.shell.cleanController
                scansOnAppear: true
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

    function focused() {
        return testCase.Window.window.activeFocusItem
    }

    function ringShown(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.isFocusRing === true && child.control === item)
                return child.visible
        }
        return false
    }

    function checkBoxOf(item) {
        if (item.symbol === "square" || item.symbol === "checkmark.square.fill")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = checkBoxOf(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function make(component) {
        const page = createTemporaryObject(component, testCase.Window.window.contentItem)
        verify(page)
        waitForRendering(page)
        return page
    }

    // Each cache row and 取消全选 is a Tab stop with its ring; Space on a row ticks that row
    // alone, so one cache of two can be cleaned.
    function test_indexPageCachesByKeys() {
        const view = make(spotlightPage).view
        const presenter = view.presenter
        tryVerify(() => presenter.rows.count === 2)
        const selectAll = findChild(view, "spotlightView.selectAll")
        selectAll.forceActiveFocus(Qt.TabFocusReason)
        verify(ringShown(selectAll))
        const selectedBefore = presenter.selectionText
        pressOn(selectAll, Qt.Key_Space)
        verify(presenter.selectionText !== selectedBefore, "Space on 取消全选 changes the choice")
        pressOn(selectAll, Qt.Key_Space)
        compare(presenter.selectionText, selectedBefore)

        const rows = []
        for (let i = 0; i < 2; ++i) {
            pressOn(focused(), Qt.Key_Tab)
            const row = focused()
            verify(row.rowID !== undefined, "Tab reaches cache row " + i + ": " + row)
            verify(ringShown(row), "row " + i + " shows its ring")
            rows.push(row)
        }
        verify(rows[0] !== rows[1])
        verify(rows.every(row => row.isSelected))
        pressOn(rows[1], Qt.Key_Space)
        tryVerify(() => !rows[1].isSelected)
        verify(rows[0].isSelected, "only the focused row changes")
        pressOn(rows[1], Qt.Key_Return)
        tryVerify(() => rows[1].isSelected)
        pressOn(rows[1], Qt.Key_Space)
        tryVerify(() => !rows[1].isSelected)
        pressOn(rows[1], Qt.Key_Tab)
        compare(focused().objectName, "spotlightView.clean")
        verify(focused().enabled, "one cache chosen: the clean is offered")
    }

    // Home and End in the Trash list, as in the history and privacy lists.
    function test_trashListHomeAndEnd() {
        const view = make(trashPage).view
        const list = findChild(view, "trashView.list")
        tryVerify(() => list.count > 2, 10000)
        list.forceActiveFocus(Qt.TabFocusReason)
        pressOn(list, Qt.Key_End)
        compare(list.currentIndex, list.count - 1)
        pressOn(list, Qt.Key_Home)
        compare(list.currentIndex, 0)
        pressOn(list, Qt.Key_Down)
        compare(list.currentIndex, 1)
        verify(list.activeFocus)
    }

    // The focus rings of the Trash page's edge controls (the header's button at its right
    // edge, the action bar's last button) are whole: no clipping ancestor cuts them, in a
    // plain and a glowing skin.
    function test_trashEdgeRingsAreWhole() {
        const view = make(trashPage).view
        tryVerify(() => findChild(view, "trashView.list").count > 2, 10000)
        for (const skin of ["classic", "eva"]) {
            testCase.Window.window.Skin.skin = skin
            for (const name of ["trashView.openTrashFolder", "trashView.emptyTrash"]) {
                const control = findChild(view, name)
                verify(control, name)
                control.forceActiveFocus(Qt.TabFocusReason)
                waitForRendering(view)
                const findRing = item => {
                    for (let i = 0; i < item.children.length; ++i) {
                        const child = item.children[i]
                        const found = child.isFocusRing === true ? child : findRing(child)
                        if (found)
                            return found
                    }
                    return null
                }
                const ring = findRing(control)
                verify(ring && ring.visible, skin + " " + name + ": the ring is shown")
                for (let item = ring.parent; item; item = item.parent) {
                    if (!item.clip)
                        continue
                    const area = ring.mapToItem(item, 0, 0, ring.width, ring.height)
                    verify(area.x >= 0 && area.y >= 0 && area.x + area.width <= item.width + 0.5
                           && area.y + area.height <= item.height + 0.5,
                           skin + " " + name + ": the ring is cut by " + item + ": " + JSON.stringify(area))
                }
            }
        }
        testCase.Window.window.Skin.skin = "classic"
    }

    // The browser preview opens with a control focused: the tabs once read, Tab goes on inside.
    function test_privacyPreviewOpensOnAControl() {
        const page = make(privacyPage)
        const presenter = page.view.presenter
        tryVerify(() => findChild(page, "privacyView.preview.chrome") !== null, 10000)
        const open = findChild(page, "privacyView.preview.chrome")
        open.forceActiveFocus(Qt.TabFocusReason)
        pressOn(open, Qt.Key_Space)
        tryCompare(page.view.previewPopup, "opened", true)
        tryCompare(presenter, "previewState", "browsing", 10000)
        const sheet = page.view.previewPopup.contentItem
        const tabs = findChild(sheet, "browserPreviewSheet.tabs")
        pressOn(tabs, Qt.Key_Escape, Qt.NoModifier, "the tabs have the keys")
        tryCompare(presenter, "previewOpen", false)
    }

    // The folder picker opens on its first row and keeps a row focused in each folder opened
    // by Return; the check box's ring lies wholly inside its row.
    function test_folderPickerOpensOnARow() {
        const page = make(duplicatesPage)
        const picker = page.view.folderPicker
        for (const skin of ["classic", "cyberpunk"]) {
            testCase.Window.window.Skin.skin = skin
            picker.browser.folder = page.preview.home
            picker.open()
            tryCompare(picker, "opened", true)
            const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
            tryVerify(() => list.count > 0)
            tryVerify(() => focused() && focused().path !== undefined && focused().parent === list.contentItem, 5000,
                      skin + ": the first row has the keys: " + focused())
            const row = focused()
            verify(ringShown(row), skin + ": the row shows its ring")
            // The check box's ring, shown when the keyboard reaches it, inside the row.
            const box = checkBoxOf(row)
            verify(box, "the row's check box")
            box.forceActiveFocus(Qt.TabFocusReason)
            let ring = null
            for (let i = 0; i < box.children.length; ++i) {
                if (box.children[i].isFocusRing === true)
                    ring = box.children[i]
            }
            verify(ring && ring.visible, skin + ": the check box shows its ring")
            const area = ring.mapToItem(row, 0, 0, ring.width, ring.height)
            verify(area.y >= 0 && area.y + area.height <= row.height + 0.5,
                   skin + ": the ring is cut by its row: " + JSON.stringify(area) + " in " + row.height)

            // Into a folder by Return: its first row has the keys.
            let folderRow = null
            for (let i = 0; i < list.count && folderRow === null; ++i) {
                const item = list.itemAtIndex(i)
                if (item && item.isFolder)
                    folderRow = item
            }
            verify(folderRow)
            const path = folderRow.path
            folderRow.forceActiveFocus(Qt.TabFocusReason)
            pressOn(folderRow, Qt.Key_Return)
            tryCompare(picker.browser, "folder", path)
            tryVerify(() => focused() && (focused().parent === list.contentItem || focused().objectName === "duplicateFolderPicker.add"),
                      5000, skin + ": a control has the keys in the new folder: " + focused())
            picker.close()
            tryCompare(picker, "visible", false)
        }
        testCase.Window.window.Skin.skin = "classic"
    }

    // Opened again after its 取消 had the keys, the picker is on its first row again; from a
    // row, Tab reaches 添加 before 取消, as they are laid out.
    function test_folderPickerOpensOnARowEachTime() {
        const page = make(duplicatesPage)
        const picker = page.view.folderPicker
        picker.browser.folder = page.preview.home
        picker.open()
        tryCompare(picker, "opened", true)
        const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
        tryVerify(() => focused() && focused().parent === list.contentItem)
        const cancel = findChild(picker.footer, "duplicateFolderPicker.cancel")
        cancel.forceActiveFocus(Qt.TabFocusReason)
        pressOn(cancel, Qt.Key_Escape)
        tryCompare(picker, "visible", false)
        picker.open()
        tryCompare(picker, "opened", true)
        tryVerify(() => focused() && focused().parent === list.contentItem, 5000,
                  "reopened, the first row has the keys: " + focused())
        compare(list.currentIndex, 0)
        const firstRow = focused()
        pressOn(firstRow, Qt.Key_Space)
        compare(picker.browser.chosen.length, 1)
        pressOn(firstRow, Qt.Key_Tab)
        compare(focused().objectName, "duplicateFolderPicker.add")
        pressOn(focused(), Qt.Key_Tab)
        compare(focused().objectName, "duplicateFolderPicker.cancel")
        picker.close()
        tryCompare(picker, "visible", false)
    }

    // Removing a compare folder by keys leaves the keys on the row now in its place (the last
    // row when the last went), then on 添加文件夹… once the list is empty.
    function test_removedFolderKeepsTheKeysOnThePage() {
        const page = make(duplicatesPage)
        const presenter = page.view.presenter
        tryCompare(presenter, "rootCount", 4)
        const grid = findChild(page.view, "duplicateFilesView.folderGrid")
        function removeButtons() {
            const found = []
            const collect = item => {
                if (item.objectName === "duplicateFolderRow.remove")
                    found.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(grid)
            return found
        }
        const roots = Array.from(presenter.roots)
        removeButtons()[1].forceActiveFocus(Qt.TabFocusReason)
        pressOn(removeButtons()[1], Qt.Key_Space)
        tryCompare(presenter, "rootCount", 3)
        tryVerify(() => removeButtons().length === 3 && removeButtons()[1].activeFocus, 5000,
                  "the row now second has the keys: " + focused())
        compare(presenter.roots[1], roots[2])
        removeButtons()[2].forceActiveFocus(Qt.TabFocusReason)
        pressOn(removeButtons()[2], Qt.Key_Space)
        tryCompare(presenter, "rootCount", 2)
        tryVerify(() => removeButtons().length === 2 && removeButtons()[1].activeFocus, 5000,
                  "the last row has the keys: " + focused())
        pressOn(removeButtons()[1], Qt.Key_Space)
        tryCompare(presenter, "rootCount", 1)
        pressOn(removeButtons()[0], Qt.Key_Space)
        tryCompare(presenter, "rootCount", 0)
        tryVerify(() => focused() && focused().objectName === "duplicateFilesView.addFolders", 5000,
                  "添加文件夹… has the keys: " + focused())
    }
}
