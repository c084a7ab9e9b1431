import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The Trash page over a fixture Trash in a temporary home: the listing, choosing an entry,
// the confirmation (a choice widened under it does not widen the deletion), cancelling, and
// emptying what is left; in the classic alert and in a console skin's dialog.
KeysTestCase {
    id: testCase
    name: "TrashFlow"
    when: windowShown
    width: 900
    height: 760

    Component {
        id: pageComponent
        Item {
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            TrashPreview {
                id: preview
                state: "live"
            }
            TrashView {
                id: view
                anchors.fill: parent
                keptModel: preview.model
            }
        }
    }

    // The page alone, with no model kept for it.
    Component {
        id: bareComponent
        TrashView {
            anchors.fill: parent
            keptModel: null
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function listed() {
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        const model = holder.preview.model
        tryCompare(model, "hasScanned", true, 20000)
        tryCompare(model, "isScanning", false, 20000)
        tryCompare(holder.view.presenter, "section", "list")
        compare(model.itemCount, 5)
        // Largest first: the folder of nested files leads.
        compare(model.items.get(0).name, "Project backups")
        verify(model.items.get(0).isDirectory)
        compare(model.items.get(4).name, "quarterly report final version with a rather long name.pdf")
        return holder
    }

    function control(view, name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    function rowToggle(view, row) {
        const list = control(view, "trashView.list")
        tryVerify(() => list.itemAtIndex(row) !== null)
        const toggle = findChild(list.itemAtIndex(row), "trashRow.toggle")
        verify(toggle)
        return toggle
    }

    function test_pageWorksOnTheKeptModelAndNeverBuildsOne() {
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        verify(holder.preview.model)
        compare(holder.view.presenter.model, holder.preview.model)
        // The page lists the kept model's entries.
        tryCompare(holder.view.presenter.rows, "count", 5, 20000)
        compare(holder.view.presenter.rows.get(0).url, holder.preview.model.items.get(0).url)

        const bare = createTemporaryObject(bareComponent, testCase.Window.window.contentItem)
        compare(bare.presenter.model, null)
        compare(bare.presenter.rows.count, 0)
        compare(bare.presenter.section, "loading")
        verify(!control(bare, "trashView.emptyTrash").enabled)
    }

    function test_listingShowsTheFixtureWithDates() {
        const holder = listed()
        const view = holder.view
        compare(control(view, "trashView.actionLine").text, "请自行勾选项目")
        verify(!control(view, "trashView.deleteSelection").enabled)
        verify(control(view, "trashView.emptyTrash").enabled)
        // The entry's content date, in the wide layout.
        const list = control(view, "trashView.list")
        tryVerify(() => list.itemAtIndex(1) !== null)
        const row = list.itemAtIndex(1)
        compare(findChild(row, "trashRow.name").text, "holiday-2025.mp4")
        compare(findChild(row, "trashRow.modified").text, TrashPageKit.longModified(holder.preview.model.items.get(1).modified))
        verify(findChild(row, "trashRow.modified").text.indexOf("12月2日") === 0)
    }

    function test_deleteSelectionThenEmptyInTheClassicAlert() {
        const holder = listed()
        const view = holder.view
        const model = holder.preview.model

        mouseClick(rowToggle(view, 1))
        compare(model.selectedCount, 1)
        tryCompare(control(view, "trashView.actionLine"), "text", "已选 1 项 · 仅删除所选内容")
        const remove = control(view, "trashView.deleteSelection")
        tryVerify(() => remove.enabled)
        mouseClick(remove)
        compare(model.pendingAction, TrashModel.DeleteSelection)
        tryCompare(view.confirmAlert, "opened", true)
        compare(view.confirmAlert.title, "彻底删除所选项目？")
        verify(view.confirmAlert.message.indexOf("将彻底删除所选 1 项") === 0, view.confirmAlert.message)

        // The choice grows while the question is open: the answer still covers one entry.
        model.selectAll()
        compare(model.selectedCount, 5)
        mouseClick(view.confirmAlert.confirmButton)
        tryCompare(view.confirmAlert, "opened", false)
        tryCompare(model, "isWorking", false, 20000)
        tryCompare(model, "itemCount", 4, 20000)
        verify(!holder.preview.contains("holiday-2025.mp4"))
        compare(holder.preview.entryCount(), 4)
        tryVerify(() => model.hasLastMessage)
        verify(!model.lastMessageIsError)
        verify(model.lastMessage.indexOf("已彻底删除 1 项") === 0, model.lastMessage)
        tryVerify(() => control(view, "trashView.messageSlot").visible)

        // Cancelling the empty deletes nothing.
        tryCompare(model, "isScanning", false, 20000)
        tryVerify(() => control(view, "trashView.emptyTrash").enabled)
        mouseClick(control(view, "trashView.emptyTrash"))
        tryCompare(view.confirmAlert, "opened", true)
        compare(view.confirmAlert.title, "清空废纸篓？")
        mouseClick(view.confirmAlert.cancelButton)
        tryCompare(view.confirmAlert, "opened", false)
        compare(model.pendingAction, TrashModel.NoPendingAction)
        tryCompare(view.presenter, "confirmationShown", false)
        compare(holder.preview.entryCount(), 4)

        // Emptying removes the rest; the page shows the empty panel.
        mouseClick(control(view, "trashView.emptyTrash"))
        tryCompare(view.confirmAlert, "opened", true)
        verify(view.confirmAlert.message.indexOf("全部 4 项") > 0, view.confirmAlert.message)
        mouseClick(view.confirmAlert.confirmButton)
        tryCompare(model, "itemCount", 0, 20000)
        tryCompare(view.presenter, "section", "empty", 20000)
        compare(holder.preview.entryCount(), 0)
        verify(!holder.preview.contains("Project backups"))
        tryVerify(() => !control(view, "trashView.emptyTrash").enabled)
    }

    function test_consoleSkinAsksInItsOwnDialog() {
        testCase.Window.window.Skin.skin = "eva"
        const holder = listed()
        const view = holder.view
        const model = holder.preview.model
        mouseClick(control(view, "trashView.emptyTrash"))
        tryCompare(view.confirmDialog, "isPresented", true)
        verify(!view.confirmAlert.opened)
        // Only one question at a time: the other button asks nothing more.
        verify(!model.requestDeleteSelection())
        mouseClick(findChild(view.confirmDialog, "confirmConfirm"))
        tryCompare(model, "itemCount", 0, 20000)
        compare(holder.preview.entryCount(), 0)
    }

    Component {
        id: sheetComponent
        Item {
            anchors.fill: parent
            property alias preview: sheetPreview
            property alias sheet: authorization
            TrashPreview {
                id: sheetPreview
                state: "review"
            }
            TrashAuthorizationSheet {
                id: authorization
                width: implicitWidth
                height: implicitHeight
                model: sheetPreview.model
            }
        }
    }

    // Return on the sheet's focused "取消" cancels; it never starts the deletion that Return
    // answers with elsewhere in the sheet.
    function test_returnOnCancelDoesNotDelete() {
        const holder = createTemporaryObject(sheetComponent, testCase.Window.window.contentItem)
        const presenter = holder.sheet.presenter
        tryCompare(presenter, "buttonRow", "review")
        const cancel = findChild(holder.sheet, "trashSheet.cancel")
        verify(cancel && cancel.visible)
        cancel.forceActiveFocus(Qt.TabFocusReason)
        pressOn(cancel, Qt.Key_Return)
        tryCompare(presenter, "hasSession", false)
        compare(holder.preview.model.isWorking, false, "nothing was deleted")
    }

    Component {
        id: approvalComponent
        Item {
            id: approvalHolder
            anchors.fill: parent
            property string previewState: "approval"
            property alias preview: approvalPreview
            property alias view: approvalView
            TrashPreview {
                id: approvalPreview
                state: approvalHolder.previewState
            }
            TrashView {
                id: approvalView
                anchors.fill: parent
                keptModel: approvalPreview.model
            }
        }
    }

    function test_sheetApprovesTheWaitingHelperFromTheKeyboard_data() {
        return [
            { tag: "granted, classic", state: "approval", skin: "classic", key: Qt.Key_Space },
            { tag: "granted, eva", state: "approval", skin: "eva", key: Qt.Key_Return },
            { tag: "refused", state: "approvalRefused", skin: "classic", key: Qt.Key_Space },
        ]
    }

    // The run of the sheet waits for the daemon's approval: the keyboard lands on "批准辅助服务"
    // (Tab leaves it and comes back), a key press approves, and the run goes on to the deletion,
    // or the refusal is said and nothing is deleted.
    function test_sheetApprovesTheWaitingHelperFromTheKeyboard(data) {
        testCase.Window.window.Skin.skin = data.skin
        const holder = createTemporaryObject(approvalComponent, testCase.Window.window.contentItem,
                                             { previewState: data.state })
        const view = holder.view
        const model = holder.preview.model
        tryCompare(view, "sheetShown", true)
        tryCompare(model, "isScanning", false, 20000)
        tryVerify(() => view.sheetPopup.contentItem.item !== null)
        const sheet = view.sheetPopup.contentItem.item
        const presenter = sheet.presenter
        compare(sheet.model, model, "the page hands the sheet its model")
        tryCompare(presenter, "buttonRow", "review")
        const start = control(sheet, "trashSheet.start")
        start.forceActiveFocus(Qt.TabFocusReason)
        pressOn(start, Qt.Key_Return)

        tryCompare(model, "authorizationPhase", TrashModel.WaitingForApproval)
        const approve = control(sheet, "trashSheet.approveHelper")
        tryVerify(() => approve.visible && approve.activeFocus)
        compare(approve.text, "批准辅助服务")
        compare(control(sheet, "trashSheet.headline").text, "先批准后台服务")
        compare(control(sheet, "trashSheet.explanation").text, "首次使用需批准辅助服务。")
        compare(control(sheet, "trashSheet.runningText").text,
                "请点按「批准辅助服务」启用 Corvane 辅助服务，批准后会自动继续本次操作。")
        verify(findChild(approve, "skinFocusRing").shown, "the keyboard's ring shows")
        pressOn(approve, Qt.Key_Tab)
        pressOn(control(sheet, "trashSheet.cancelRun"), Qt.Key_Backtab)
        waitForFocusOn(approve)
        compare(holder.preview.entryCount(), 5, "nothing deleted before the approval")

        pressOn(approve, data.key)
        tryCompare(model, "isWorking", false, 20000)
        if (data.state === "approval") {
            compare(model.authorizationStage, TrashModel.Completed)
            tryCompare(presenter, "headline", "已完成本次删除")
            verify(!holder.preview.contains("holiday-2025.mp4"))
            verify(!holder.preview.contains("installer.iso"))
            compare(holder.preview.entryCount(), 3)
            tryCompare(model, "itemCount", 3, 20000)
            verify(!model.lastMessageIsError)
        } else {
            compare(model.authorizationStage, TrashModel.Failed)
            tryCompare(presenter, "headline", "未能继续删除")
            const refused = "管理员授权未通过：密码验证失败，或当前账户无权执行此操作。请输入管理员账户的密码重试，或请管理员执行此操作。"
            compare(model.lastMessage, refused)
            verify(model.lastMessageIsError)
            compare(presenter.diagnosticsText, refused)
            compare(holder.preview.entryCount(), 5)
            verify(holder.preview.contains("holiday-2025.mp4"))
        }
        verify(!approve.visible)
        // The outcome takes 批准辅助服务 away: the keys go on to 完成, and stay there while
        // the page behind the sheet ends its work.
        const done = control(sheet, "trashSheet.done")
        tryVerify(() => done.visible && done.activeFocus, 5000,
                  "the keys on 完成: " + testCase.Window.window.activeFocusItem)
        tryCompare(view.presenter, "isBusy", false, 20000)
        wait(0)
        verify(done.activeFocus, "the keys stay on 完成: " + testCase.Window.window.activeFocusItem)

        // Wherever in the sheet the keys are, the hand-over the page makes when its work ends
        // leaves them there.
        sheet.forceActiveFocus()
        view.keepKeyboardFocus()
        verify(sheet.activeFocus, "the keys stay in the sheet: " + testCase.Window.window.activeFocusItem)
        done.forceActiveFocus(Qt.TabFocusReason)
        pressOn(done, Qt.Key_Return)
        tryCompare(view, "sheetShown", false)
        // Closed, the sheet gives the keys back to the page's list.
        const list = control(view, "trashView.list")
        tryVerify(() => list.activeFocus, 5000, "the keys on the list: " + testCase.Window.window.activeFocusItem)
    }
}
