import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The history page over a prepared history whose files really lie in the preview's Trash:
// restoring one ticked record from the table, clearing a record through its menu and the
// confirmation, the menu opened by keys at its row and its action rows, and a search that
// matches nothing.
KeysTestCase {
    id: testCase
    name: "HistoryView"
    when: windowShown
    width: 1000
    height: 700

    Component {
        id: pageComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias view: view
            property alias sample: sample
            property alias preview: preview

            ShellPreview {
                id: preview
                content: "junk"
            }
            HistorySample {
                id: sample
                cleanController: preview.shell.cleanController
                home: preview.home
                trashFolder: preview.trashFolder
            }
            HistoryView {
                id: view
                anchors.fill: parent
                historyModel: preview.shell.historyModel
                cleanController: preview.shell.cleanController
            }
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function makePage() {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        verify(host)
        verify(host.sample.fill())
        const shell = host.preview.shell
        tryVerify(() => !shell.cleanController.isCleaning && !shell.historyModel.isRefreshingHistory, 10000)
        tryVerify(() => host.view.presenter.records.count > 0)
        return host
    }

    // The row item of a record in the detail's table, by its identifier.
    function recordRow(host, recordId) {
        const list = findChild(host.view, "historyDetail.records")
        verify(list)
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const items = list.contentItem.children
            for (let j = 0; j < items.length; ++j) {
                const row = items[j].children ? findChild(items[j], "historyRecordRow") : null
                if (row && row.recordId === recordId)
                    return row
            }
        }
        return null
    }

    function firstRecord(host, state) {
        const rows = host.view.presenter.records
        for (let i = 0; i < rows.count; ++i) {
            if (rows.get(i).state === state)
                return rows.get(i)
        }
        return null
    }

    function test_restoreOneTickedRecord() {
        const host = makePage()
        const presenter = host.view.presenter
        const shell = host.preview.shell
        const record = firstRecord(host, "trashed")
        verify(record)
        verify(!host.sample.exists(record.path))

        const row = recordRow(host, record.recordId)
        verify(row)
        mouseClick(findChild(row, "historyRecordRow.check"))
        compare(presenter.selectedRecordCount, 1)
        const restoreButton = findChild(host.view, "historyDetail.restoreSelected")
        verify(restoreButton.enabled)
        compare(findChild(host.view, "historyDetail.restoreBarText").text.indexOf(Texts.f("已选 %lld 项", [1])), 0)

        mouseClick(restoreButton)
        compare(presenter.selectedRecordCount, 0)
        tryVerify(() => !shell.cleanController.isCleaning, 10000)

        const rows = presenter.records
        const after = rows.get(rows.indexOf(record.recordId))
        compare(after.state, "restored")
        verify(host.sample.exists(record.path))
        compare(after.revealPath, record.path)
        // Only the ticked record left the Trash.
        verify(firstRecord(host, "trashed") !== null)
    }

    function test_clearRecordThroughMenuAndConfirmation() {
        const host = makePage()
        const presenter = host.view.presenter
        const countBefore = presenter.records.count
        const record = presenter.records.get(0)
        const row = recordRow(host, record.recordId)
        verify(row)

        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        tryVerify(() => row.menu.opened)
        compare(presenter.contextRecordId, record.recordId)

        const clear = findChild(row.menu.contentItem, "historyRecordActionsMenu.clear")
        verify(clear)
        mouseClick(clear)
        compare(presenter.contextRecordId, "")
        tryVerify(() => presenter.removalPending)
        const dialog = findChild(host.view, "historyView.clearDialog")
        verify(dialog.isPresented)
        verify(dialog.message.indexOf(record.name) >= 0)

        dialog.confirm()
        verify(!presenter.removalPending)
        verify(!presenter.hasRemovalError)
        compare(presenter.records.count, countBefore - 1)
        compare(presenter.records.indexOf(record.recordId), -1)
    }

    function test_searchWithoutMatchKeepsTheSplitView() {
        const host = makePage()
        const presenter = host.view.presenter
        const input = findChild(host.view, "historySearchBar.input")
        verify(input)
        input.forceActiveFocus()
        pressOn(input, "q")
        pressOn(input, "z")
        pressOn(input, "x")
        compare(presenter.query, "qzx")
        verify(findChild(host.view, "historySearchBar.clear").visible)
        verify(findChild(host.view, "historyOperationList.empty").visible)
        verify(findChild(host.view, "historyDetail.placeholder").visible)
        verify(findChild(host.view, "historyView.content").visible)
        compare(findChild(host.view, "historySearchBar.count").text, Texts.f("%lld 次操作", [0]))

        mouseClick(findChild(host.view, "historySearchBar.clear"))
        compare(presenter.query, "")
        verify(!findChild(host.view, "historyOperationList.empty").visible)
    }

    // Whether an item lies whole inside the page host.
    function inside(host, item) {
        const p = item.mapToItem(host, 0, 0)
        return p.x >= -0.5 && p.y >= -0.5 && p.x + item.width <= host.width + 0.5 && p.y + item.height <= host.height + 0.5
    }

    // The page as the main window holds it at its smallest (1000×690 less the sidebar, the
    // menu bar and the console status bar), in the classic and a console skin: both panes,
    // the header buttons, the restore buttons and each record's size and actions lie inside.
    function test_smallestWindowKeepsEveryControlInside() {
        const window = testCase.Window.window
        for (const skin of ["classic", "eva"]) {
            window.Skin.skin = skin
            const host = makePage()
            host.width = 783
            host.height = 630
            waitForRendering(host.view)
            const detail = findChild(host.view, "historyDetail")
            const list = findChild(host.view, "historyOperationList")
            verify(inside(host, detail), skin)
            verify(inside(host, list), skin)
            verify(list.width >= 220, skin + " " + list.width)
            verify(detail.width >= 460, skin + " " + detail.width)
            for (const name of ["historyHeader.refresh", "historyHeader.restoreAll", "historyDetail.restoreOperation",
                                "historyDetail.restoreSelected"]) {
                const control = findChild(host.view, name)
                verify(control && control.visible, name)
                verify(inside(host, control), skin + " " + name)
            }
            const rows = findChild(host.view, "historyDetail.records")
            verify(rows.height > 60, skin + " " + rows.height)
            const row = recordRow(host, host.view.presenter.records.get(0).recordId)
            verify(inside(host, findChild(row, "historyRecordRow.actions")), skin)
            verify(inside(host, findChild(row, "historyRecordRow.reveal")), skin)
            host.destroy()
        }
        window.Skin.skin = "classic"
    }

    // The record menu opens beside its row, takes the focus, closes on Escape and gives the
    // focus back.
    function test_recordMenuBesideTheRowAndEscapeClosesIt() {
        const host = makePage()
        const presenter = host.view.presenter
        const record = presenter.records.get(0)
        const row = recordRow(host, record.recordId)
        const input = findChild(host.view, "historySearchBar.input")
        input.forceActiveFocus()
        verify(input.activeFocus)

        mouseClick(findChild(row, "historyRecordRow.actions"))
        tryVerify(() => row.menu.opened)
        tryVerify(() => row.menu.contentItem.activeFocus)
        const menuAt = row.menu.contentItem.mapToItem(null, 0, 0)
        const rowAt = row.mapToItem(null, 0, 0)
        const menuRight = menuAt.x + row.menu.width
        verify(menuRight <= rowAt.x || menuAt.x >= rowAt.x + row.width,
               "beside the row: " + menuAt.x + ".." + menuRight + " row " + rowAt.x + ".." + (rowAt.x + row.width))
        verify(menuAt.y >= 0 && menuAt.y + row.menu.height <= testCase.height)

        pressOn(row.menu, Qt.Key_Escape)
        tryVerify(() => !row.menu.opened)
        compare(presenter.contextRecordId, "")
        tryVerify(() => input.activeFocus)
    }

    // The menu key and Shift+F10 on the row, and the menu key and Return on its actions button,
    // open the record menu at the part that holds the keys, as a right click there would place
    // a menu: never beside a row as wide as the table, over the operation list. Escape gives
    // the keys back.
    function test_recordMenuByKeysOpensAtItsRow_data() {
        return [
            { tag: "menu key on the row", key: Qt.Key_Menu, modifiers: Qt.NoModifier, part: "row" },
            { tag: "Shift+F10 on the row", key: Qt.Key_F10, modifiers: Qt.ShiftModifier, part: "row" },
            { tag: "menu key on the actions button", key: Qt.Key_Menu, modifiers: Qt.NoModifier, part: "actions" },
            { tag: "Return on the actions button", key: Qt.Key_Return, modifiers: Qt.NoModifier, part: "actions" },
            { tag: "menu key on the last row", key: Qt.Key_Menu, modifiers: Qt.NoModifier, part: "row", last: true },
        ]
    }
    function test_recordMenuByKeysOpensAtItsRow(data) {
        const host = makePage()
        const records = findChild(host.view, "historyDetail.records")
        records.forceActiveFocus(Qt.TabFocusReason)
        records.currentIndex = 0
        if (data.last) {
            pressOn(records, Qt.Key_End)
        }
        const row = findChild(records.currentItem, "historyRecordRow")
        const actions = findChild(row, "historyRecordRow.actions")
        let part = row
        let holder = records.currentItem
        if (data.part === "actions") {
            pressOn(records, Qt.Key_Right)
            const reveal = findChild(row, "historyRecordRow.reveal")
            if (reveal.activeFocus)
                pressOn(reveal, Qt.Key_Right)
            part = actions
            holder = actions
        }
        pressOn(holder, data.key, data.modifiers)
        tryVerify(() => row.menu.opened)
        const menu = row.menu.contentItem
        tryVerify(() => menu.activeFocus)
        // Measured as drawn, once the menu's layout has settled.
        waitForRendering(menu)
        const at = menu.mapToItem(null, 0, 0)
        const rowAt = row.mapToItem(null, 0, 0)
        const middle = part.mapToItem(null, part.width / 2, part.height / 2)
        const where = "menu " + at.x + "," + at.y + " " + menu.width + "x" + menu.height
                    + " row " + rowAt.x + "," + rowAt.y + " " + row.width + "x" + row.height
        verify(at.x >= rowAt.x && at.x <= rowAt.x + row.width, "across from the row: " + where)
        verify(at.x <= middle.x && at.x + menu.width >= middle.x && at.y <= middle.y && at.y + menu.height >= middle.y,
               "over the middle of the part with the keys: " + where)
        verify(at.y >= rowAt.y && at.y <= rowAt.y + row.height, "its corner in the row: " + where)
        verify(at.x + menu.width <= testCase.width && at.y + menu.height <= testCase.height, "inside the window: " + where)

        pressOn(findChild(menu, "historyRecordActionsMenu.reveal"), Qt.Key_Escape)
        tryVerify(() => !row.menu.opened)
        tryVerify(() => holder.activeFocus, 2000, "the keys back where they were")
    }

    // The record menu's action rows in the desktop and a console skin: the label padded 9 each
    // way, the title 9 after the symbol's 18-point frame and in medium weight.
    function test_recordMenuActionRowMetrics_data() {
        return [ { tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" } ]
    }
    function test_recordMenuActionRowMetrics(data) {
        testCase.Window.window.Skin.skin = data.skin
        const host = makePage()
        const presenter = host.view.presenter
        let record = null
        for (let i = 0; i < presenter.records.count && record === null; ++i) {
            if (presenter.records.get(i).revealPath.length > 0)
                record = presenter.records.get(i)
        }
        verify(record, "a record that can be shown in the file manager")
        const row = recordRow(host, record.recordId)
        mouseClick(findChild(row, "historyRecordRow.actions"))
        tryVerify(() => row.menu.opened)
        for (const name of ["historyRecordActionsMenu.reveal", "historyRecordActionsMenu.clear"]) {
            const entry = findChild(row.menu.contentItem, name)
            const label = findChild(entry, "skinMenuEntry.label")
            const title = findChild(entry, "skinMenuEntry.title")
            verify(entry.visible && label && title, name)
            compare(label.x, 9, name + ": leading padding")
            compare(entry.width - label.x - label.width, 9, name + ": trailing padding")
            compare(label.y, 9, name + ": top padding")
            compare(entry.height - label.y - label.height, 9, name + ": bottom padding")
            compare(title.mapToItem(label, 0, 0).x, 18 + 9, name + ": the title after the symbol's frame")
            compare(title.font.weight, Font.Medium, name + ": weight")
        }
        pressOn(findChild(row.menu.contentItem, "historyRecordActionsMenu.reveal"), Qt.Key_Escape)
        tryVerify(() => !row.menu.opened)
    }

    // The fill and the outline of a menu entry, and its ring.
    function entryLook(entry) {
        const fill = findChild(entry, "skinMenuEntry.fill")
        verify(fill, "the entry's fill")
        let ring = null
        for (let i = 0; i < entry.children.length; ++i) {
            if (entry.children[i].isFocusRing === true)
                ring = entry.children[i]
        }
        return { fill: fill.color.a, border: fill.border.color.a, radius: fill.radius, ring: ring !== null && ring.visible }
    }
    function compareLook(entry, fill, border, ring, message) {
        const look = entryLook(entry)
        fuzzyCompare(look.fill, fill, 0.01, message + ": fill")
        fuzzyCompare(look.border, border, 0.01, message + ": outline")
        compare(look.ring, ring, message + ": ring")
    }

    // The record menu's entries in the desktop and a console skin: tinted while the pointer is
    // over one or it is pressed, outlined only while the pointer is over it, rounded 7 on the
    // desktop and 4 elsewhere; the keys show their ring.
    function test_recordMenuEntriesTintUnderThePointer_data() {
        return [ { tag: "classic", skin: "classic", radius: 7 }, { tag: "eva", skin: "eva", radius: 4 } ]
    }
    function test_recordMenuEntriesTintUnderThePointer(data) {
        testCase.Window.window.Skin.skin = data.skin
        const host = makePage()
        const presenter = host.view.presenter
        let record = null
        for (let i = 0; i < presenter.records.count && record === null; ++i) {
            if (presenter.records.get(i).revealPath.length > 0)
                record = presenter.records.get(i)
        }
        verify(record, "a record that can be shown in the file manager")
        const row = recordRow(host, record.recordId)
        mouseClick(row, row.width / 2, row.height / 2, Qt.RightButton)
        tryVerify(() => row.menu.opened)
        const reveal = findChild(row.menu.contentItem, "historyRecordActionsMenu.reveal")
        const clear = findChild(row.menu.contentItem, "historyRecordActionsMenu.clear")
        tryVerify(() => reveal.activeFocus, 2000, "the first entry has the keys")
        waitForRendering(reveal)

        // Opened by the pointer: no ring until a key is pressed.
        compareLook(reveal, 0, 0, false, "at rest")
        compare(entryLook(reveal).radius, data.radius)
        compare(entryLook(clear).radius, data.radius)

        mouseMove(clear, clear.width / 2, clear.height / 2)
        tryVerify(() => clear.hovered)
        compareLook(clear, 0.13, 0.3, false, "under the pointer")
        mousePress(clear, clear.width / 2, clear.height / 2)
        compareLook(clear, 0.13, 0.3, false, "pressed")
        // Let go outside: nothing is cleared.
        // Still pressed, the pointer moved off: the tint stays, the outline goes.
        mouseMove(clear, clear.width / 2, -40, -1, Qt.LeftButton)
        tryVerify(() => !clear.hovered && clear.down)
        compareLook(clear, 0.13, 0, false, "pressed, the pointer gone")
        mouseRelease(clear, clear.width / 2, -40)
        verify(row.menu.opened)
        mouseMove(row.menu.contentItem, 4, 4)
        tryVerify(() => !clear.hovered)
        compareLook(clear, 0, 0, false, "the pointer gone")

        // The keys: a ring, and no tint of their own.
        pressOn(reveal, Qt.Key_Down)
        verify(clear.activeFocus)
        compareLook(clear, 0, 0, true, "holding the keys")
        compareLook(reveal, 0, 0, false, "left by the keys")
        pressOn(clear, Qt.Key_Escape)
        tryVerify(() => !row.menu.opened)
    }

    // The confirmations in each skin: Return confirms, Escape cancels.
    function test_confirmationsAnswerReturnAndEscape() {
        const window = testCase.Window.window
        for (const skin of ["classic", "cyberpunk", "steam"]) {
            window.Skin.skin = skin
            const host = makePage()
            const presenter = host.view.presenter
            const countBefore = presenter.records.count
            const record = presenter.records.get(0)

            presenter.requestHistoryRemoval(record.recordId)
            tryVerify(() => presenter.removalPending)
            const card = findChild(findChild(host.view, "historyView.clearDialog"), "confirmCard")
            pressOn(card, Qt.Key_Escape)
            verify(!presenter.removalPending, skin)
            compare(presenter.records.count, countBefore)

            presenter.requestHistoryRemoval(record.recordId)
            tryVerify(() => presenter.removalPending)
            pressOn(card, Qt.Key_Return)
            verify(!presenter.removalPending, skin)
            compare(presenter.records.count, countBefore - 1, skin)

            presenter.askRestoreAll()
            verify(presenter.restoreAllConfirmShown)
            const restoreCard = findChild(findChild(host.view, "historyView.restoreAllDialog"), "confirmCard")
            pressOn(restoreCard, Qt.Key_Escape)
            verify(!presenter.restoreAllConfirmShown, skin)
            verify(!host.preview.shell.cleanController.isCleaning)
            presenter.askRestoreAll()
            pressOn(restoreCard, Qt.Key_Return)
            verify(!presenter.restoreAllConfirmShown, skin)
            tryVerify(() => !host.preview.shell.cleanController.isCleaning, 10000)
            verify(firstRecord(host, "trashed") === null, skin)
            host.destroy()
        }
        window.Skin.skin = "classic"
    }

    // The detail header's button restores the chosen operation whole and drops every tick.
    function test_restoreWholeOperationFromTheHeader() {
        const host = makePage()
        const presenter = host.view.presenter
        const shell = host.preview.shell
        const record = firstRecord(host, "trashed")
        verify(record)
        const operationId = presenter.selectedOperationId
        const row = recordRow(host, record.recordId)
        verify(row)
        mouseClick(findChild(row, "historyRecordRow.check"))
        compare(presenter.selectedRecordCount, 1)

        const button = findChild(host.view, "historyDetail.restoreOperation")
        verify(button.visible)
        verify(button.enabled)
        mouseClick(button)
        compare(presenter.selectedRecordCount, 0)
        tryVerify(() => !shell.cleanController.isCleaning, 10000)

        compare(presenter.selectedOperationId, operationId)
        verify(firstRecord(host, "trashed") === null)
        const rows = presenter.records
        for (let i = 0; i < rows.count; ++i) {
            const entry = rows.get(i)
            if (entry.state === "restored")
                verify(host.sample.exists(entry.path), entry.path)
        }
        verify(host.sample.exists(record.path))
        verify(!button.visible)
    }

    // A restore the history cannot record moves nothing; the page says why above the list,
    // in the warning dress, until the next restore asked for starts.
    function test_refusedRestoreSaysWhy() {
        const host = makePage()
        const presenter = host.view.presenter
        const shell = host.preview.shell
        const record = firstRecord(host, "trashed")
        verify(record)
        const notice = findChild(host.view, "historyView.restoreProblem")
        verify(notice)
        verify(!notice.visible)

        verify(host.preview.blockHistory())
        mouseClick(findChild(host.view, "historyDetail.restoreOperation"))
        verify(!shell.cleanController.isCleaning)
        verify(notice.visible)
        verify(notice.height > 0)
        const message = findChild(notice, "historyView.restoreProblem.message")
        compare(message.text, presenter.restoreProblem)
        compare(message.text.indexOf(Texts.t("清理历史无法写入，未移动任何文件：%@").split("%@")[0]), 0)
        verify(!host.sample.exists(record.path))
        compare(firstRecord(host, "trashed").recordId, record.recordId)
    }

    // The page checks the history only while it is shown.
    function test_refreshTimerFollowsThePageVisibility() {
        const host = makePage()
        const presenter = host.view.presenter
        verify(presenter.active)
        host.view.visible = false
        verify(!presenter.active)
        host.view.visible = true
        verify(presenter.active)
    }
}
