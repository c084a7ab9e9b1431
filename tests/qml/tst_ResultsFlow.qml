import QtQuick
import QtQuick.Controls
import QtTest
import Corvane
import CorvaneTestKit

// The results page against the real scan and clean engine on the preview's fixture home:
// scan, select rows, clean through the confirmation, undo, and find the files back.
Item {
    id: root
    width: 1080
    height: 700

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
        name: "ResultsFlow"
        when: windowShown

        readonly property AppShell shell: preview.shell

        function itemRows() {
            const list = findChild(view, "resultsList.list")
            const rows = []
            for (let i = 0; i < list.count; ++i) {
                const cell = list.itemAtIndex(i)
                if (cell && cell.rowKind === 2)
                    rows.push(cell)
            }
            return rows
        }

        // Presses a control of the page's parts by name; the parts still in the making fall
        // back to the same model call.
        function press(name, fallback) {
            const control = findChild(view, name)
            if (control && control.visible) {
                verify(control.enabled, name)
                mouseClick(control)
            } else {
                fallback()
            }
        }

        function checkboxOf(cell) {
            return findChild(cell, "resultItemRow.checkbox")
        }

        function test_1_emptyBeforeScan() {
            compare(shell.scanController.itemCount, 0)
            verify(findChild(view, "resultsView.emptyState").visible)
            verify(!findChild(view, "resultsView.columns").visible)
        }

        function test_2_scanSelectCleanUndo() {
            verify(preview.scanNow())
            const found = shell.scanController.itemCount
            verify(found > 10)
            verify(findChild(view, "resultsView.columns").visible)
            tryVerify(() => itemRows().length >= 3)

            // The check boxes select; the row bodies only focus.
            const rows = itemRows()
            const chosen = [rows[0].itemId, rows[1].itemId]
            const paths = [rows[0].path, rows[1].path]
            mouseClick(checkboxOf(rows[0]))
            mouseClick(checkboxOf(rows[1]))
            compare(shell.scanController.selectedCount, 2)
            mouseClick(findChild(rows[2], "resultItemRow.details"))
            compare(view.presenter.focusedItemID, rows[2].itemId)
            compare(shell.scanController.selectedCount, 2)

            // Clean: the plan waits for the question (classic: the desktop alert).
            press("resultsActionBar.clean", () => shell.cleanController.prepareClean())
            verify(shell.cleanController.hasPendingPlan)
            const alert = findChild(view, "resultsView.cleanAlert")
            tryVerify(() => alert.opened)
            compare(findChild(alert, "resultsView.cleanAlert.message").text, shell.cleanController.cleanConfirmationMessage)
            mouseClick(alert.confirmButton)
            verify(!shell.cleanController.hasPendingPlan)
            tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.hasLastOperation, 20000)
            compare(shell.scanController.itemCount, found - 2)
            compare(shell.scanController.selectedCount, 0)
            const operation = shell.cleanController.lastOperation
            compare(operation.records.length, 2)
            for (const record of operation.records) {
                compare(record.state, "trashed")
                verify(record.trashedPath.startsWith(preview.trashFolder + "/files/"), record.trashedPath)
                verify(paths.indexOf(record.originalPath) >= 0, record.originalPath)
            }
            tryVerify(() => findChild(view, "resultsView.banner").visible)
            tryVerify(() => chosen.every(id => view.presenter.rows.indexOfItem(id) === -1))

            // Undo puts both back where they were; a new scan finds them again.
            press("cleanResultBanner.undo", () => view.presenter.undoLastOperation())
            tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.lastOperation.restoredCount === 2, 20000)
            verify(preview.scanNow())
            compare(shell.scanController.itemCount, found)
            const list = shell.scanController.items
            for (const path of paths) {
                let present = false
                for (let i = 0; i < list.count; ++i)
                    present = present || list.get(i).path === path
                verify(present, path)
            }
        }

        function test_3_alertCancelsAndMovesByMouseAndKeyboard() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            const found = shell.scanController.itemCount
            tryVerify(() => itemRows().length >= 1)
            mouseClick(checkboxOf(itemRows()[0]))
            shell.cleanController.prepareClean()
            const alert = findChild(view, "resultsView.cleanAlert")
            tryVerify(() => alert.opened)
            mouseClick(alert.cancelButton)
            verify(!shell.cleanController.hasPendingPlan)
            tryVerify(() => !alert.opened)
            compare(shell.scanController.itemCount, found)
            compare(shell.scanController.selectedCount, 1)

            // From the keyboard: the move button has the focus, Escape cancels.
            shell.cleanController.prepareClean()
            tryVerify(() => alert.opened)
            pressOn(alert.confirmButton, Qt.Key_Escape)
            tryVerify(() => !alert.opened)
            verify(!shell.cleanController.hasPendingPlan)
            compare(shell.scanController.itemCount, found)

            // Return presses the default button: the selection moves.
            const selected = shell.scanController.selectedCount
            shell.cleanController.prepareClean()
            tryVerify(() => alert.opened)
            pressOn(alert.confirmButton, Qt.Key_Return)
            tryVerify(() => !alert.opened)
            tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.hasLastOperation, 20000)
            compare(shell.scanController.itemCount, found - selected)
            // Put it back for the tests after this one.
            view.presenter.undoLastOperation()
            tryVerify(() => !shell.cleanController.isCleaning, 20000)
            verify(preview.scanNow())
            compare(shell.scanController.itemCount, found)
        }

        function test_4_headersCollapseAndSelect() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            const presenter = view.presenter
            const rows = presenter.rows
            const before = rows.count
            // The first row is a category header: a tap on it closes the section.
            const list = findChild(view, "resultsList.list")
            // Only the rows on screen (and a little beyond) are built.
            verify(before > 200, before)
            verify(list.contentItem.children.length < 80, list.contentItem.children.length)
            const first = list.itemAtIndex(0)
            compare(first.rowKind, 0)
            mouseClick(first, first.width / 2, first.height / 2)
            verify(rows.count < before)
            compare(presenter.collapsedCategories, [first.category])
            mouseClick(list.itemAtIndex(0), first.width / 2, first.height / 2)
            compare(rows.count, before)

            // Its box selects the whole visible section, and clears it again.
            const box = findChild(list.itemAtIndex(0), "resultsList.headerBox")
            mouseClick(box)
            compare(list.itemAtIndex(0).selectionState, 2)
            compare(presenter.collapsedCategories, [])
            mouseClick(findChild(list.itemAtIndex(0), "resultsList.headerBox"))
            compare(list.itemAtIndex(0).selectionState, 0)
        }

        function test_4b_newOrderShowsTheTopOrTheFocusedRow() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            const presenter = view.presenter
            const list = findChild(view, "resultsList.list")
            tryVerify(() => list.count > 200)
            presenter.focusedItemID = ""
            const firstShown = () => list.indexAt(10, list.contentY + 2)
            for (const sort of ["name", "size", "name"]) {
                // Far down the list, then another order.
                list.positionViewAtEnd()
                verify(firstShown() > 50, firstShown())
                presenter.sort = sort
                compare(presenter.sort, sort)
                compare(firstShown(), 0, sort)
                compare(list.itemAtIndex(0).rowKind, 0)
            }
            // With a focused item, the new order shows that item.
            const rows = presenter.rows
            let focusedRow = -1
            for (let row = rows.count - 1; row >= 0 && focusedRow < 0; --row) {
                if (rows.key(row).startsWith("i:"))
                    focusedRow = row
            }
            const focusedID = rows.key(focusedRow).substring(2)
            presenter.focusItem(focusedID)
            list.positionViewAtBeginning()
            presenter.sort = "size"
            const shownRow = rows.indexOfItem(focusedID)
            verify(shownRow >= 0)
            tryVerify(() => {
                const cell = list.itemAtIndex(shownRow)
                return cell && cell.y >= list.contentY - 1 && cell.y + cell.height <= list.contentY + list.height + 1
            }, 2000, "the focused row is on screen")
            presenter.focusedItemID = ""
            list.positionViewAtBeginning()
        }

        // End goes to the last row and shows it, Home back to the first.
        function test_4c_homeAndEndInTheList() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            const list = findChild(view, "resultsList.list")
            tryVerify(() => list.count > 200)
            list.forceActiveFocus(Qt.TabFocusReason)
            list.currentIndex = 0
            pressOn(list, Qt.Key_End)
            compare(list.currentIndex, list.count - 1)
            tryVerify(() => {
                const cell = list.itemAtIndex(list.count - 1)
                return cell && cell.y + cell.height <= list.contentY + list.height + 1
            }, 2000, "the last row is on screen")
            pressOn(list, Qt.Key_Home)
            compare(list.currentIndex, 0)
            tryCompare(list, "contentY", list.originY)
        }

        // The list and the category column show their scroll indicator, unscrolled, whenever
        // their rows are taller than the column; a column that holds them all shows none.
        function test_4d_scrollIndicatorsShowWhileTheRowsOverflow() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            const list = findChild(view, "resultsList.list")
            const sidebar = findChild(view, "resultsSidebar.list")
            tryVerify(() => list.count > 200 && sidebar.count > 2)
            list.positionViewAtBeginning()
            verify(list.ScrollBar.vertical.contentItem.visible, "list indicator")
            verify(!sidebar.ScrollBar.vertical.contentItem.visible, "sidebar holds every entry")
            root.height = 300
            tryVerify(() => sidebar.contentHeight > sidebar.height)
            verify(sidebar.ScrollBar.vertical.contentItem.visible, "sidebar indicator")
            root.height = 700
            tryVerify(() => !sidebar.ScrollBar.vertical.contentItem.visible)
        }

        function test_5_consoleSkinsAskInTheSkinnedDialog() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            root.Window.window.Skin.skin = "eva"
            const found = shell.scanController.itemCount
            tryVerify(() => itemRows().length >= 1)
            mouseClick(checkboxOf(itemRows()[0]))
            verify(shell.scanController.selectedCount >= 1)
            shell.cleanController.prepareClean()
            const dialog = findChild(view, "resultsView.confirmDialog")
            const alert = findChild(view, "resultsView.cleanAlert")
            verify(dialog.isPresented)
            verify(!alert.opened)
            compare(dialog.message, shell.cleanController.cleanConfirmationMessage)
            verify(findChild(dialog, "confirmConfirm").visible)
            mouseClick(findChild(dialog, "confirmCancel"))
            verify(!shell.cleanController.hasPendingPlan)
            verify(!dialog.isPresented)
            compare(shell.scanController.itemCount, found)
            root.Window.window.Skin.skin = "classic"
        }

        function test_6_secondaryClickFocusesAndOpensTheMenu() {
            if (shell.scanController.itemCount === 0)
                verify(preview.scanNow())
            tryVerify(() => itemRows().length >= 2)
            const cell = itemRows()[1]
            mouseClick(cell, cell.width / 2, cell.height / 2, Qt.RightButton)
            compare(view.presenter.focusedItemID, cell.itemId)
            compare(view.presenter.contextItemID, cell.itemId)
            const popup = findChild(view, "resultsList.menuPopup")
            tryVerify(() => popup.opened)
            compare(cell.focused, true)
            pressOn(popup, Qt.Key_Escape)
            tryVerify(() => !popup.opened)
            compare(view.presenter.contextItemID, "")
            compare(view.presenter.focusedItemID, cell.itemId)
        }
    }
}
