import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The results page by keys alone, on the preview's fixture home at the minimum window size:
// an item's menu and the header's menus open on their first entry and move, act and close by
// keys with the focus back where it was; after a clean the keys are on 撤销, after the undo on
// the list, in a console skin and in classic.
Item {
    id: root
    width: 1000
    height: 690

    ShellPreview {
        id: preview
        content: "junk"
    }

    ResultsView {
        id: view
        anchors.fill: parent
        scanController: preview.shell.scanController
        cleanController: preview.shell.cleanController
        resultsState: preview.shell.resultsState
        settings: preview.shell.settings
    }

    KeysTestCase {
        name: "ResultsKeys"
        when: windowShown

        readonly property AppShell shell: preview.shell

        function init() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            tryVerify(() => list().count > 3)
        }

        function list() {
            return findChild(view, "resultsList.list")
        }

        function focused() {
            return root.Window.activeFocusItem
        }

        // The list with the keys, its current row the first item row.
        function focusFirstItemRow() {
            const rows = list()
            rows.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => rows.activeFocus)
            for (let i = 0; i < rows.count; ++i) {
                rows.currentIndex = i
                if (rows.currentItem && rows.currentItem.rowKind === 2)
                    return rows.currentItem
            }
            fail("no item row")
        }

        function entry(name) {
            return findChild(findChild(view, "resultsList.menuPopup").contentItem, "cleanItemContextMenu." + name)
        }

        function test_itemMenuByKeys_data() {
            return [
                { tag: "menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier },
                { tag: "Shift+F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier },
            ]
        }
        function test_itemMenuByKeys(data) {
            const row = focusFirstItemRow()
            const id = row.itemId
            const popup = findChild(view, "resultsList.menuPopup")
            pressOn(row, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            compare(view.presenter.contextItemID, id)
            tryVerify(() => entry("inspect").activeFocus, 2000, "the first entry has the keys")
            verify(entry("inspect").highlighted)

            pressOn(entry("inspect"), Qt.Key_Down)
            verify(entry("delete").activeFocus, "Down goes to the next entry")
            verify(!entry("inspect").highlighted)
            pressOn(entry("delete"), Qt.Key_End)
            verify(entry("copy").activeFocus, "End goes to the last")
            pressOn(entry("copy"), Qt.Key_Down)
            verify(entry("copy").activeFocus, "Down stops at the last")
            pressOn(entry("copy"), Qt.Key_Up)
            verify(entry("exclude").activeFocus)
            pressOn(entry("exclude"), Qt.Key_Home)
            verify(entry("inspect").activeFocus, "Home goes to the first")
            pressOn(entry("inspect"), Qt.Key_Up)
            verify(entry("inspect").activeFocus, "Up stops at the first")
            pressOn(entry("inspect"), Qt.Key_Tab)
            verify(entry("delete").activeFocus, "Tab stays in the menu")

            // Escape closes it; the keys are back on the list, on the same row.
            pressOn(entry("delete"), Qt.Key_Escape)
            tryVerify(() => !popup.visible)
            compare(view.presenter.contextItemID, "")
            tryVerify(() => list().activeFocus, 2000, "the focus back on the list")
            compare(list().currentItem.itemId, id)

            // Return on 选中此文件 ticks the item and closes the menu; Space on it again unticks.
            const before = shell.scanController.isSelected(id)
            pressOn(list().currentItem, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            tryVerify(() => entry("inspect").activeFocus, 3000, "reopened on the first entry: " + focused())
            pressOn(entry("inspect"), Qt.Key_Down)
            pressOn(entry("delete"), Qt.Key_Down)
            verify(entry("select").activeFocus)
            pressOn(entry("select"), Qt.Key_Return)
            tryVerify(() => !popup.visible)
            compare(shell.scanController.isSelected(id), !before)
            tryVerify(() => list().activeFocus)
            compare(list().currentItem.itemId, id)
            pressOn(list().currentItem, data.key, data.modifiers)
            tryVerify(() => popup.opened)
            tryVerify(() => entry("inspect").activeFocus, 3000, "reopened on the first entry: " + focused())
            pressOn(entry("inspect"), Qt.Key_Down)
            pressOn(entry("delete"), Qt.Key_Down)
            verify(entry("select").activeFocus)
            pressOn(entry("select"), Qt.Key_Space)
            tryVerify(() => !popup.visible)
            compare(shell.scanController.isSelected(id), before)
            tryVerify(() => list().activeFocus)
        }

        // 排序 opens its menu on the first order; Down and Return choose the next one, and the
        // keys come back to the button.
        function test_sortMenuByKeys() {
            const button = findChild(view, "resultsHeader.sort")
            const menu = findChild(view, "resultsHeader.sortMenu")
            const options = view.presenter.sortOptions
            verify(options.length >= 2)
            view.presenter.sort = options[0].value
            button.forceActiveFocus(Qt.TabFocusReason)
            pressOn(button, Qt.Key_Space)
            tryVerify(() => menu.opened)
            const entries = menu.keysList.entries()
            compare(entries.length, options.length)
            tryVerify(() => entries[0].activeFocus, 2000, "the first order has the keys")
            verify(entries[0].checked)
            pressOn(entries[0], Qt.Key_Down)
            verify(entries[1].activeFocus)
            pressOn(entries[1], Qt.Key_Return)
            tryVerify(() => !menu.visible)
            compare(view.presenter.sort, options[1].value)
            tryVerify(() => button.activeFocus, 2000, "the focus back on 排序")
            view.presenter.sort = options[0].value
        }

        // Return in the confirmation moves the selection; the keys go to 撤销. Space on it
        // undoes the clean; the keys go to the list.
        function test_focusAfterCleanAndUndo_data() {
            return [ { tag: "eva", skin: "eva" }, { tag: "classic", skin: "classic" } ]
        }
        function test_focusAfterCleanAndUndo(data) {
            root.Window.window.Skin.skin = data.skin
            const found = shell.scanController.itemCount
            const row = focusFirstItemRow()
            pressOn(row, Qt.Key_Space)
            tryVerify(() => shell.scanController.isSelected(row.itemId))
            view.presenter.prepareCleanItem(row.itemId)
            tryVerify(() => shell.cleanController.hasPendingPlan)
            const confirm = data.skin === "classic" ? findChild(view, "resultsView.cleanAlert").confirmButton
                                                    : findChild(findChild(view, "resultsView.confirmDialog"), "confirmConfirm")
            pressOn(confirm, Qt.Key_Return, Qt.NoModifier, "the confirmation has the keys")
            tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.hasLastOperation, 20000)
            compare(shell.scanController.itemCount, found - 1)
            const undo = findChild(view, "cleanResultBanner.undo")
            tryVerify(() => undo.activeFocus, 5000, "the keys on 撤销 after the clean")
            const ring = findChild(undo, "skinFocusRing")
            tryVerify(() => ring.shown, 2000, "撤销 shows the ring")

            pressOn(undo, Qt.Key_Space)
            tryVerify(() => list().activeFocus, 20000, "the keys on the list after the undo")
            verify(!shell.cleanController.isCleaning)
            verify(preview.scanNow())
            compare(shell.scanController.itemCount, found)
            root.Window.window.Skin.skin = "classic"
        }
    }
}
