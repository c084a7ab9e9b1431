import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The duplicates page from search to restore over the preview's fixture home: search, tick a
// copy, confirm the clean, find it in the history and put it back; the alert's cancel keeps
// the selection; protected copies go only through the unlock sheet.
KeysTestCase {
    id: testCase
    name: "DuplicateFilesFlow"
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

    // The page alone, over models that already hold a result (the page shown again).
    Component {
        id: viewComponent
        DuplicateFilesView {
            anchors.fill: parent
        }
    }

    QuickLookFile {
        id: probe
    }

    function exists(path) {
        probe.path = ""
        probe.path = path
        return probe.exists
    }

    function button(view, name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    function searched() {
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        waitForRendering(view)
        compare(view.presenter.resultArea, "stateCard")
        compare(button(view, "duplicateFilesView.stateLabel").text, "准备扫描")
        const start = settledIn(view, "duplicateFilesView.startScan")
        verify(start.enabled)
        mouseClick(start)
        tryCompare(model, "phase", DuplicateFilesModel.Finished, 20000)
        tryCompare(view.presenter, "resultArea", "groupList")
        verify(model.groupCount > 0)
        verify(model.protectedCount > 0)
        return holder
    }

    // True when `item` is shown with a size, wholly inside `viewport`, and where it was at the
    // last look (`last` keeps that place between looks).
    function restsInside(item, viewport, last) {
        if (!item || !item.visible || item.width <= 0 || item.height <= 0 || isPolishScheduled(viewport)) {
            last.at = null
            return false
        }
        const at = item.mapToItem(viewport, 0, 0)
        const inside = at.x >= 0 && at.y >= 0 && at.x + item.width <= viewport.width && at.y + item.height <= viewport.height
        const still = last.at !== null && last.at.x === at.x && last.at.y === at.y
        last.at = at
        return inside && still
    }

    // A click lands where the item stays: the list has laid out its rows and finished the
    // moves that follow a new result.
    function settledIn(view, name) {
        const last = { at: null }
        tryVerify(() => restsInside(findChild(view.list, name), view.list, last), 10000, name + " at rest in the list")
        return findChild(view.list, name)
    }

    function firstCheckbox(view) {
        return settledIn(view, "duplicateGroupCard.checkbox")
    }

    // Scrolls to the end as the user would, again while the rows still change the list's
    // length, until the unlock button rests in view.
    function unlockButtonAtTheEnd(view) {
        const last = { at: null }
        view.list.keepsTop = false
        tryVerify(() => {
            const unlock = findChild(view.list, "duplicateFilesView.unlock")
            if (restsInside(unlock, view.list, last))
                return true
            if (!view.list.atYEnd)
                view.list.positionViewAtEnd()
            return false
        }, 10000, "the unlock button at rest at the end of the list")
        return findChild(view.list, "duplicateFilesView.unlock")
    }

    function test_cleanThenRestoreFromTheHistory() {
        const holder = searched()
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        const shell = holder.preview.shell

        compare(button(view, "duplicateFilesView.stat.groups").value, String(model.groupCount))
        const copy = model.groups.get(0).copies[0]
        verify(exists(copy.path))

        mouseClick(firstCheckbox(view))
        compare(model.selectedCount, 1)
        tryCompare(button(view, "duplicateFilesView.selectionSummary"), "text", "已选 1 个")

        // The clean button only asks.
        tryVerify(() => button(view, "duplicateFilesView.clean").enabled)
        mouseClick(button(view, "duplicateFilesView.clean"))
        tryCompare(view.cleanAlert, "opened", true)
        verify(exists(copy.path))
        mouseClick(view.cleanAlert.confirmButton)
        tryCompare(model, "isCleaning", false, 10000)
        tryCompare(shell.historyModel.operations, "count", 1, 10000)

        verify(!exists(copy.path))
        compare(model.selectedCount, 0)
        tryCompare(view.presenter, "cleanEnabled", false)
        verify(model.lastMessage.startsWith("已移入废纸篓 1 项"))
        // The junk scan's own result is left alone.
        compare(shell.scanController.itemCount, 0)

        const operation = shell.cleanController.lastOperation
        compare(operation.trashedCount, 1)
        shell.cleanController.restoreOperation(operation.id)
        tryVerify(() => exists(copy.path), 10000)
        tryVerify(() => !shell.cleanController.isCleaning && shell.cleanController.lastOperation.restoredCount === 1, 10000)
    }

    // A copy's folder can be selected with the mouse (and so copied); the keyboard passes it by.
    function test_aCopysFolderIsSelectableText() {
        const holder = searched()
        const view = holder.view
        settledIn(view, "duplicateGroupCard.checkbox")
        const folder = settledIn(view, "duplicateFileLabel.folder")
        verify(folder.text.length > 0)
        compare(folder.activeFocusOnTab, false)
        mousePress(folder, 1, folder.height / 2)
        mouseMove(folder, folder.width / 2, folder.height / 2)
        mouseMove(folder, folder.width - 1, folder.height / 2)
        mouseRelease(folder, folder.width - 1, folder.height / 2)
        verify(folder.selectedText !== undefined && folder.selectedText.length > 0, "the folder is selected")
        verify(folder.text.startsWith(folder.selectedText.slice(0, 1)))
    }

    function test_cancellingTheAlertKeepsTheSelection() {
        const holder = searched()
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        mouseClick(button(view, "duplicateFilesView.selectAll"))
        const selected = model.selectedCount
        // What the clean moves: the protected copies are not chosen.
        compare(selected, model.cleanableCount)
        verify(selected < model.itemCount)
        tryVerify(() => button(view, "duplicateFilesView.clean").enabled)
        mouseClick(button(view, "duplicateFilesView.clean"))
        tryCompare(view.cleanAlert, "opened", true)
        mouseClick(view.cleanAlert.cancelButton)
        tryCompare(view.cleanAlert, "opened", false)
        compare(model.selectedCount, selected)
        compare(holder.preview.shell.historyModel.operations.count, 0)

        mouseClick(button(view, "duplicateFilesView.clearSelection"))
        compare(model.selectedCount, 0)
    }

    function test_protectedCopiesGoOnlyThroughTheUnlockSheet() {
        const holder = searched()
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        const protectedCopy = model.protectedGroups.get(0).copies[0]

        // The protected section sits below the groups; scrolled there as by the user.
        mouseClick(unlockButtonAtTheEnd(view))
        tryCompare(view.unlockSheet, "opened", true)
        const sheet = view.unlockSheet.content
        verify(sheet)
        const confirm = findChild(sheet, "protectedUnlockSheet.confirm")
        verify(!confirm.enabled)

        sheet.session.toggle(protectedCopy.id)
        sheet.session.keeperConfirmed = true
        sheet.session.duplicateConfirmed = true
        verify(!confirm.enabled)
        sheet.session.phrase = " CLEAN"
        verify(!confirm.enabled)
        sheet.session.phrase = "clean"
        verify(confirm.enabled)

        mouseClick(confirm)
        tryCompare(view.unlockSheet, "opened", false)
        verify(!view.showProtectedUnlock)
        verify(!exists(protectedCopy.path))
        tryCompare(holder.preview.shell.historyModel.operations, "count", 1)

        // Opened again, the sheet starts afresh.
        if (model.protectedCount > 0) {
            mouseClick(unlockButtonAtTheEnd(view))
            tryCompare(view.unlockSheet, "opened", true)
            compare(view.unlockSheet.content.session.selectedCount, 0)
            compare(view.unlockSheet.content.session.phrase, "")
            mouseClick(findChild(view.unlockSheet.content, "protectedUnlockSheet.cancel"))
            tryCompare(view.unlockSheet, "opened", false)
        }
    }

    function test_previewOpensForEachRequest() {
        const holder = searched()
        const view = holder.view
        const path = holder.preview.shell.duplicateFiles.groups.get(0).keeper
        view.preview(path)
        tryCompare(view.previewSheet, "opened", true)
        compare(findChild(view.previewSheet.content, "duplicatePreviewSheet.name").text, path.split("/").pop())
        mouseClick(findChild(view.previewSheet.content, "duplicatePreviewSheet.done"))
        tryCompare(view.previewSheet, "opened", false)
        compare(view.previewPath, "")
        view.preview(path)
        tryCompare(view.previewSheet, "opened", true)
        view.previewSheet.close()
        tryCompare(view.previewSheet, "opened", false)
    }

    // The bar's select buttons carry their symbols; the alert and both sheets take the focus,
    // answer Return with their default and Escape with cancel, and give the focus back.
    function test_keyboardAnswersTheAlertAndTheSheets() {
        const holder = searched()
        const view = holder.view
        const model = holder.preview.shell.duplicateFiles
        compare(findChild(button(view, "duplicateFilesView.selectAll"), "skinButton.symbol").name, "checkmark.square")
        compare(findChild(button(view, "duplicateFilesView.clearSelection"), "skinButton.symbol").name, "xmark.square")
        verify(findChild(button(view, "duplicateFilesView.selectAll"), "skinButton.symbol").visible)

        // The alert: the move button has the focus; Escape cancels, Return moves.
        mouseClick(firstCheckbox(view))
        compare(model.selectedCount, 1)
        const clean = button(view, "duplicateFilesView.clean")
        tryVerify(() => clean.enabled)
        clean.forceActiveFocus()
        pressOn(clean, Qt.Key_Space)
        tryCompare(view.cleanAlert, "opened", true)
        pressOn(view.cleanAlert.confirmButton, Qt.Key_Escape)
        tryCompare(view.cleanAlert, "opened", false)
        verify(!view.confirmClean)
        compare(model.selectedCount, 1)
        pressOn(clean, Qt.Key_Space)
        tryCompare(view.cleanAlert, "opened", true)
        pressOn(view.cleanAlert.confirmButton, Qt.Key_Return)
        tryCompare(view.cleanAlert, "opened", false)
        tryCompare(holder.preview.shell.historyModel.operations, "count", 1, 10000)

        // The preview sheet: Escape closes it, the focus comes back.
        const selectAll = button(view, "duplicateFilesView.selectAll")
        selectAll.forceActiveFocus()
        view.preview(model.groups.get(0).keeper)
        tryCompare(view.previewSheet, "opened", true)
        tryVerify(() => !selectAll.activeFocus)
        pressOn(view.previewSheet, Qt.Key_Escape)
        tryCompare(view.previewSheet, "opened", false)
        compare(view.previewPath, "")
        tryVerify(() => selectAll.activeFocus)
        // Return presses "关闭".
        view.preview(model.groups.get(0).keeper)
        tryCompare(view.previewSheet, "opened", true)
        pressOn(view.previewSheet, Qt.Key_Return)
        tryCompare(view.previewSheet, "opened", false)

        // The unlock sheet: skinned switches; Escape cancels; Return confirms once ready.
        view.showProtectedUnlock = true
        tryCompare(view.unlockSheet, "opened", true)
        let sheet = view.unlockSheet.content
        for (const name of ["protectedUnlockSheet.keeperSwitch", "protectedUnlockSheet.duplicateSwitch"])
            verify(findChild(findChild(sheet, name), "skinSwitch.track"), name)
        pressOn(view.unlockSheet, Qt.Key_Escape)
        tryCompare(view.unlockSheet, "opened", false)
        verify(!view.showProtectedUnlock)

        const protectedCopy = model.protectedGroups.get(0).copies[0]
        view.showProtectedUnlock = true
        tryCompare(view.unlockSheet, "opened", true)
        sheet = view.unlockSheet.content
        sheet.session.toggle(protectedCopy.id)
        const keeper = findChild(sheet, "protectedUnlockSheet.keeperSwitch")
        keeper.forceActiveFocus()
        pressOn(keeper, Qt.Key_Space)
        verify(sheet.session.keeperConfirmed)
        sheet.session.duplicateConfirmed = true
        pressOn(keeper, Qt.Key_Return) // not ready yet: nothing happens
        verify(view.unlockSheet.opened)
        const phrase = findChild(sheet, "protectedUnlockSheet.phrase")
        phrase.forceActiveFocus()
        for (const letter of "clean")
            pressOn(phrase, letter)
        verify(sheet.session.canConfirm)
        pressOn(phrase, Qt.Key_Return)
        tryCompare(view.unlockSheet, "opened", false)
        tryVerify(() => !exists(protectedCopy.path), 10000)
    }

    // A finished search shows the page from its top (header, statistics, folders) until the
    // user scrolls; then the page stays where the user left it.
    function test_newResultShowsThePageFromTheTop() {
        const holder = searched()
        const view = holder.view
        const list = view.list
        waitForRendering(view)
        tryVerify(() => Math.abs(list.contentY - list.originY) < 1, 2000, "at the top: " + list.contentY + " " + list.originY)
        holder.preview.shell.duplicateFiles.toggle(holder.preview.shell.duplicateFiles.groups.copyIDs()[0])
        waitForRendering(view)
        verify(Math.abs(list.contentY - list.originY) < 1)

        // The user's wheel moves it; a later change of the rows leaves it there.
        // Shown again over the same result: from the top as well.
        const again = createTemporaryObject(viewComponent, testCase.Window.window.contentItem, {
            settings: holder.preview.shell.settings,
            duplicateFiles: holder.preview.shell.duplicateFiles
        })
        waitForRendering(again)
        tryVerify(() => Math.abs(again.list.contentY - again.list.originY) < 1, 2000,
                  "again at the top: " + again.list.contentY + " " + again.list.originY)
        again.destroy()
        waitForRendering(view)

        mouseWheel(list, list.width / 2, list.height / 2, 0, -360)
        tryVerify(() => !list.keepsTop)
        tryVerify(() => !list.moving)
        const scrolled = list.contentY
        verify(scrolled > list.originY + 10)
        holder.preview.shell.duplicateFiles.toggle(holder.preview.shell.duplicateFiles.groups.copyIDs()[0])
        waitForRendering(view)
        compare(list.contentY, scrolled)
    }
}
