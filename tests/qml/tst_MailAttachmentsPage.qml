import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The Mail attachments page: its main-area states, the filter and the selection buttons,
// the preview sheet, the confirmation per kind of skin, and the result line's style.
KeysTestCase {
    id: testCase
    name: "MailAttachmentsPage"
    when: windowShown
    width: 900
    height: 1000

    Component {
        id: pageComponent
        Item {
            id: holder
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            property string startState: "list"
            MailAttachmentsPreview {
                id: preview
                state: holder.startState
            }
            MailAttachmentsView {
                id: view
                anchors.fill: parent
                pageModel: preview.model
                cleanController: null
                scansOnAppear: false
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

    function test_states_data() {
        return [
            { tag: "list", state: "list", scanning: false, list: true, empty: false, permission: false },
            { tag: "scanning", state: "scanning", scanning: true, list: false, empty: false, permission: false },
            { tag: "empty", state: "empty", scanning: false, list: false, empty: true, permission: false },
            { tag: "permission", state: "permission", scanning: false, list: false, empty: true, permission: true },
        ]
    }

    function test_states(data) {
        const view = page(data.state).view
        compare(control(view, "mailAttachmentsView.scanning").visible, data.scanning)
        compare(control(view, "mailAttachmentsView.toolbar").visible, data.list)
        compare(control(view, "mailAttachmentsView.list").visible, data.list)
        compare(control(view, "mailAttachmentsView.empty").visible, data.empty)
        compare(control(view, "mailAttachmentsView.permissionNote").visible, data.permission)
        verify(control(view, "mailAttachmentsView.actionBar").visible)
        compare(control(view, "mailAttachmentsView.clean").enabled, data.list)
    }

    function test_filterAndSelection() {
        const view = page("list").view
        compare(view.presenter.rows.count, 6)
        compare(control(view, "mailAttachmentsView.count").text, "6 个附件")
        mouseClick(control(view, "mailAttachmentsView.selectNone"))
        tryCompare(view.presenter, "cleanEnabled", false)
        view.presenter.filter = 3 // archives: the zip, and the workbook (a zip container too)
        tryCompare(view.presenter.rows, "count", 2)
        mouseClick(control(view, "mailAttachmentsView.selectAll"))
        tryCompare(view.presenter, "cleanEnabled", true)
        verify(view.presenter.selectionText.indexOf("已选 2 个") === 0)

        const page2 = page("documents").view
        page2.presenter.filter = 1 // images among documents only
        tryCompare(page2.presenter.rows, "count", 0)
        verify(control(page2, "mailAttachmentsView.filterEmpty").visible)
        compare(control(page2, "mailAttachmentsView.selectAll").enabled, false)
    }

    function test_confirmationByKindOfSkin() {
        const view = page("list").view
        mouseClick(control(view, "mailAttachmentsView.clean"))
        tryCompare(view.cleanAlert, "presented", true)
        view.cleanAlert.cancelButton.clicked()
        tryCompare(view.presenter, "confirmingClean", false)

        testCase.Window.window.Skin.skin = "cyberpunk"
        mouseClick(control(view, "mailAttachmentsView.clean"))
        tryCompare(view.presenter, "confirmingClean", true)
        compare(view.cleanAlert.presented, false)
        verify(control(view, "mailAttachmentsView.cleanDialog").isPresented)
        view.presenter.cancelClean()
    }

    function test_previewOpensAndCloses() {
        const view = page("list").view
        view.presenter.showPreview(view.presenter.rows.get(2).attachmentId)
        tryCompare(view.previewPopup, "visible", true)
        const sheet = view.previewPopup.contentItem
        compare(control(sheet, "mailAttachmentPreviewSheet.name").text, "IMG_2041.HEIC")
        mouseClick(control(sheet, "mailAttachmentPreviewSheet.close"))
        tryCompare(view.presenter, "previewing", false)

        // From the keyboard: Return on a row opens the sheet, which takes the keys (Tab reaches
        // its controls and the playing preview), and Escape closes it.
        const row = control(view, "mailAttachmentsView.row.2")
        row.forceActiveFocus(Qt.TabFocusReason)
        pressOn(row, Qt.Key_Return)
        tryCompare(view.previewPopup, "visible", true)
        pressOn(view.previewPopup, Qt.Key_Tab)
        tryVerify(() => {
            for (let item = testCase.Window.activeFocusItem; item; item = item.parent) {
                if (item === sheet)
                    return true
            }
            return false
        }, 5000, "Tab stays inside the sheet")
        pressOn(view.previewPopup, Qt.Key_Escape)
        tryCompare(view.presenter, "previewing", false)
    }

    // Up and Down move the keys between the rows, each scrolled into view with its ring, and
    // stop at the first and the last; Space then ticks the row that has them. The page as large
    // as its area in the smallest window.
    function test_rowsByArrows() {
        const holder = page("list")
        holder.anchors.fill = undefined
        holder.width = 784
        holder.height = 630
        const view = holder.view
        const count = view.presenter.rows.count
        verify(count > 2)
        const row = i => control(view, "mailAttachmentsView.row." + i)
        const inView = item => {
            const at = item.mapToItem(holder, 0, 0)
            return at.y >= -0.5 && at.y + item.height <= holder.height + 0.5
        }
        const ringShown = item => {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].isFocusRing === true)
                    return item.children[i].visible
            }
            return false
        }
        row(0).forceActiveFocus(Qt.TabFocusReason)
        for (let i = 1; i < count; ++i) {
            pressOn(row(i - 1), Qt.Key_Down)
            verify(row(i).activeFocus, "Down moves to row " + i)
            tryVerify(() => inView(row(i)), 2000, "row " + i + " scrolled into view")
            verify(ringShown(row(i)), "ring on row " + i)
        }
        pressOn(row(count - 1), Qt.Key_Down)
        verify(row(count - 1).activeFocus, "Down stops at the last row")
        pressOn(row(count - 1), Qt.Key_Up)
        verify(row(count - 2).activeFocus, "Up moves to the row above")
        const before = row(count - 2).selected
        pressOn(row(count - 2), Qt.Key_Space)
        tryVerify(() => row(count - 2).selected !== before, 2000, "Space ticks the row with the keys")
        for (let i = count - 2; i > 0; --i)
            pressOn(row(i), Qt.Key_Up)
        verify(row(0).activeFocus)
        pressOn(row(0), Qt.Key_Up)
        verify(row(0).activeFocus, "Up stops at the first row")
        tryVerify(() => inView(row(0)))
    }

    function test_partialFailureIsAWarning() {
        const view = page("partial").view
        const result = control(view, "mailAttachmentsView.result")
        verify(result.visible)
        compare(result.tone, Skin.palette.orange)
    }
}
