import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The duplicates page by keys over the preview's fixture home: Tab runs header, groups, the
// protected copies, then the bar; every action that takes its own button away hands the
// focus to the control wanted next; 全选 chooses only what the clean moves; the outcome of a
// clean shows right above the bar.
KeysTestCase {
    id: testCase
    name: "DuplicatesKeyboard"
    when: windowShown
    width: 900
    height: 800

    Component {
        id: pageComponent
        Item {
            id: holder
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            ShellPreview {
                id: preview
                content: "duplicates"
            }
            DuplicateFilesView {
                id: view
                anchors.fill: parent
                settings: preview.shell.settings
                duplicateFiles: preview.shell.duplicateFiles
            }
        }
    }

    KeyboardFocus {
        id: keys
    }

    function focused() {
        return testCase.Window.window.activeFocusItem
    }

    function inside(item, container) {
        for (let p = item; p; p = p.parent) {
            if (p === container)
                return true
        }
        return false
    }

    function control(view, name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    // The page, searched by Return on its search button.
    function searched() {
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        waitForRendering(view)
        const start = control(view.list, "duplicateFilesView.startScan")
        tryVerify(() => start.enabled)
        start.forceActiveFocus(Qt.TabFocusReason)
        pressOn(start, Qt.Key_Return)
        tryCompare(model, "phase", DuplicateFilesModel.Finished, 20000)
        tryCompare(view.presenter, "resultArea", "groupList")
        verify(model.groupCount > 0 && model.protectedCount > 0)
        return holder
    }

    function test_tabRunsHeaderGroupsProtectedCopiesThenTheBar() {
        const holder = searched()
        const view = holder.view
        control(view.list, "duplicateFilesView.addFolders").forceActiveFocus(Qt.TabFocusReason)
        const order = []
        for (let i = 0; i < 200 && focused() !== view.selectionBar.selectAllButton; ++i) {
            pressOn(focused(), Qt.Key_Tab)
            order.push(focused().objectName)
        }
        compare(focused(), view.selectionBar.selectAllButton, "Tab reaches the bar")
        const unlock = order.indexOf("duplicateFilesView.unlock")
        verify(unlock >= 0, "Tab stops at 解锁高级清理: " + order.join(","))
        verify(order.lastIndexOf("duplicateGroupCard.checkbox") < unlock, "the protected copies after the groups")
        verify(order.indexOf("duplicateFilesView.startScan") < order.indexOf("duplicateGroupCard.checkbox"))

        // The unlock sheet by keys: it opens on the first copy (Space ticks it), and Tab
        // goes on to the next copy, not to the close button.
        const unlockButton = control(view.list, "duplicateFilesView.unlock")
        unlockButton.forceActiveFocus(Qt.TabFocusReason)
        pressOn(unlockButton, Qt.Key_Space)
        tryCompare(view.unlockSheet, "opened", true)
        tryVerify(() => focused() && focused().objectName === "protectedUnlockSheet.copy", 5000,
                  "the first copy has the keys: " + focused())
        const firstCopy = focused()
        const session = view.unlockSheet.content.session
        pressOn(firstCopy, Qt.Key_Space)
        compare(session.selectedIDs.length, 1)
        pressOn(firstCopy, Qt.Key_Tab)
        compare(focused().objectName, "protectedUnlockSheet.copy")
        verify(focused() !== firstCopy)
        pressOn(view.unlockSheet, Qt.Key_Escape)
        tryCompare(view.unlockSheet, "opened", false)
        tryVerify(() => unlockButton.activeFocus, 5000, "the focus comes back to 解锁高级清理")
    }

    function test_actionsHandTheFocusOn() {
        const holder = searched()
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        const bar = view.selectionBar
        // The search started by Return ended with its results: the first copy has the keys.
        tryVerify(() => focused() && focused().objectName === "duplicateGroupCard.checkbox", 5000,
                  "after the search: " + focused())
        verify(!keys.isStranded(focused()))

        // Again from 重新扫描: the keys never fall out of the page.
        const rescan = control(view.list, "duplicateFilesView.startScan")
        compare(rescan.text, view.presenter.scanButtonTitle)
        rescan.forceActiveFocus(Qt.TabFocusReason)
        pressOn(rescan, Qt.Key_Return)
        tryCompare(model, "phase", DuplicateFilesModel.Finished, 20000)
        tryVerify(() => focused() && focused().objectName === "duplicateGroupCard.checkbox", 5000,
                  "after 重新扫描: " + focused())
        verify(inside(focused(), view))

        // Space ticks; 取消全选 hands the keys to 全选.
        pressOn(focused(), Qt.Key_Space)
        compare(model.selectedCount, 1)
        const clear = control(bar, "duplicateFilesView.clearSelection")
        clear.forceActiveFocus(Qt.TabFocusReason)
        pressOn(clear, Qt.Key_Space)
        compare(model.selectedCount, 0)
        tryVerify(() => bar.selectAllButton.activeFocus, 5000, "after 取消全选: " + focused())

        // 全选 chooses and counts what the clean moves, never the protected copies.
        pressOn(bar.selectAllButton, Qt.Key_Space)
        compare(model.selectedCount, model.cleanableCount)
        compare(control(bar, "duplicateFilesView.selectionBytes").text, view.presenter.selectionBytes)

        // The clean by keys: afterwards the keys go on to what is left, and its outcome shows
        // right above the bar, not below the list's fold.
        bar.cleanButton.forceActiveFocus(Qt.TabFocusReason)
        pressOn(bar.cleanButton, Qt.Key_Space)
        tryCompare(view.cleanAlert, "opened", true)
        pressOn(view.cleanAlert.confirmButton, Qt.Key_Return)
        tryCompare(holder.preview.shell.historyModel.operations, "count", 1, 10000)
        tryCompare(view.presenter, "isCleaning", false)
        tryVerify(() => focused() && !keys.isStranded(focused()) && inside(focused(), view), 5000,
                  "after 移入废纸篓: " + focused())
        verify(focused() !== bar.cleanButton)
        const message = control(view, "duplicateFilesView.message")
        tryVerify(() => message.visible)
        verify(!inside(message, view.list), "the outcome stays in view")
        const at = message.mapToItem(view, 0, 0)
        verify(at.y + message.height <= bar.mapToItem(view, 0, 0).y, "above the bar")
    }
}
