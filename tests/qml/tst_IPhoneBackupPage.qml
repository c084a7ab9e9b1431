import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The device backups page over scripted calls: which cards each state shows, the filter and
// its empty state, choosing a backup by a click, by the keyboard and through the bar, and
// the move to the Trash after its confirmation.
KeysTestCase {
    id: testCase
    name: "IPhoneBackupPage"
    when: windowShown
    width: 1000
    height: 1600

    Component {
        id: pageComponent
        Item {
            id: holder
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            property string startState: "backups"
            // The one history the page's moves land in.
            ShellPreview { id: historyShell }
            IPhoneBackupPreview {
                id: preview
                state: holder.startState
            }
            IPhoneBackupView {
                id: view
                anchors.fill: parent
                keptModel: preview.model
                cleanController: historyShell.shell.cleanController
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
        tryVerify(() => holder.view.presenter.model === holder.preview.model)
        waitForRendering(holder.view)
        return holder
    }

    function control(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function rowNamed(view, name) {
        tryVerify(() => view.presenter.rows.count > 0)
        const rows = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "iphoneBackupView.row" && child.deviceName === name)
                    rows.push(child)
                walk(child)
            }
        }
        walk(view)
        verify(rows.length === 1, name)
        return rows[0]
    }

    function test_states_data() {
        return [
            { tag: "fresh", state: "fresh", error: false, scanning: false, content: false, empty: true,
              emptyTitle: "还没有扫描备份。", banner: false },
            { tag: "scanning", state: "scanning", error: false, scanning: true, content: false, empty: false,
              emptyTitle: "还没有扫描备份。", banner: false },
            { tag: "backups", state: "backups", error: false, scanning: false, content: true, empty: false,
              emptyTitle: "没有发现本地 iPhone / iPad 备份。", banner: false },
            { tag: "empty", state: "empty", error: false, scanning: false, content: false, empty: true,
              emptyTitle: "没有发现本地 iPhone / iPad 备份。", banner: true },
            { tag: "failed", state: "failed", error: true, scanning: false, content: false, empty: false,
              emptyTitle: "没有发现本地 iPhone / iPad 备份。", banner: false },
        ]
    }

    function test_states(data) {
        const view = page(data.state).view
        compare(control(view, "iphoneBackupView.errorCard").visible, data.error)
        compare(control(view, "iphoneBackupView.scanningCard").visible, data.scanning)
        compare(control(view, "iphoneBackupView.overview").visible, data.content)
        compare(control(view, "iphoneBackupView.listAndDetail").visible, data.content)
        compare(control(view, "iphoneBackupView.emptyCard").visible, data.empty)
        compare(control(view, "iphoneBackupView.emptyTitle").text, Texts.t(data.emptyTitle))
        compare(control(view, "iphoneBackupView.banner").visible, data.banner)
        compare(control(view, "iphoneBackupView.rescan").enabled, !data.scanning)
        if (data.error)
            compare(control(view, "iphoneBackupView.errorText").text, Texts.t("无法读取备份目录，请检查文件夹的访问权限。"))
    }

    function test_rescanFromTheEmptyCard() {
        const holder = page("fresh")
        mouseClick(control(holder.view, "iphoneBackupView.emptyRescan"))
        tryCompare(holder.preview, "scanCount", 1)
        tryCompare(control(holder.view, "iphoneBackupView.emptyTitle"), "text", Texts.t("没有发现本地 iPhone / iPad 备份。"))
    }

    function test_bannerCloses() {
        const view = page("empty").view
        mouseClick(control(view, "iphoneBackupView.closeBanner"))
        compare(control(view, "iphoneBackupView.banner").visible, false)
    }

    function test_filterAndItsEmptyState() {
        const view = page("allGood").view
        compare(view.presenter.rows.count, 2)
        mouseClick(control(view, "iphoneBackupView.filter.attention"))
        compare(view.presenter.filter, "attention")
        compare(view.presenter.rows.count, 0)
        compare(control(view, "iphoneBackupView.visibleCount").text, "0")
        verify(control(view, "iphoneBackupView.filteredEmpty").visible)
        compare(control(view, "iphoneBackupView.detailName").text, "林雨的 iPhone")
        mouseClick(control(view, "iphoneBackupView.showAll"))
        compare(view.presenter.filter, "all")
        compare(view.presenter.rows.count, 2)
    }

    function test_choosingByClickKeyboardAndBar() {
        const view = page("backups").view
        compare(control(view, "iphoneBackupView.detailName").text, "林雨的 iPhone")
        mouseClick(rowNamed(view, "工作手机"))
        compare(control(view, "iphoneBackupView.detailName").text, "工作手机")
        verify(control(view, "iphoneBackupView.unencryptedWarning").visible)

        const list = control(view, "iphoneBackupView.listCard")
        list.forceActiveFocus()
        pressOn(list, Qt.Key_Down)
        compare(view.presenter.selectedID, "a1b2c3d4e5f60718293a4b5c6d7e8f9012345678")
        pressOn(list, Qt.Key_Up)
        pressOn(list, Qt.Key_Up)
        compare(view.presenter.selectedID, "00008030-000E1D2C3B4A5968")
        verify(control(view, "iphoneBackupView.staleWarning").visible)

        view.presenter.setFilter("attention")
        view.presenter.locate("00008110-001A2B3C4D5E6F70")
        compare(view.presenter.filter, "all")
        compare(view.presenter.selectedID, "00008110-001A2B3C4D5E6F70")
    }

    // The order is a chip that opens a menu of the two orders, the current one checked.
    function test_sortChipOpensItsMenu() {
        const view = page("backups").view
        const chip = control(view, "iphoneBackupView.sort")
        compare(chip.text, Texts.t("按占用最大"))
        const menu = control(view, "iphoneBackupView.sortMenu")
        mouseClick(chip)
        tryCompare(menu, "opened", true)
        const bySize = findChild(menu.contentItem, "iphoneBackupView.sort.size")
        const byDate = findChild(menu.contentItem, "iphoneBackupView.sort.date")
        verify(bySize && byDate)
        verify(bySize.checked)
        verify(!byDate.checked)
        mouseClick(byDate)
        tryCompare(menu, "opened", false)
        compare(view.presenter.sort, "date")
        compare(chip.text, Texts.t("按最近备份"))

        chip.forceActiveFocus()
        pressOn(chip, Qt.Key_Space)
        tryCompare(menu, "opened", true)
        verify(findChild(menu.contentItem, "iphoneBackupView.sort.date").checked)
        menu.close()
    }

    // Side by side in a low window, the details stand in a column no taller than the visible
    // page less 24 that scrolls the taller card inside it; scrolled to the page's end, past
    // the list beside it, the card stays 12 below the top of the visible page.
    function test_detailColumnScrollsAndStaysInView() {
        const holder = page("allGood")
        holder.anchors.fill = undefined
        holder.width = 1000
        holder.height = 340
        const view = holder.view
        tryCompare(view, "wide", true)
        const flick = view.flickable
        const card = control(view, "iphoneBackupView.detailCard")
        tryVerify(() => card.implicitHeight > flick.height - 24)

        flick.contentY = flick.contentHeight - flick.height
        tryVerify(() => Math.abs(card.mapToItem(flick, 0, 0).y - 12) < 0.5)
        const column = control(view, "iphoneBackupView.detailScroll")
        // The column's own place lies above the top of the visible page by then.
        verify(column.parent.mapToItem(flick, 0, 0).y < 12)
        tryVerify(() => column.height <= flick.height - 24 + 0.5)
        verify(column.interactive)
        column.contentY = column.contentHeight - column.height
        const trash = control(view, "iphoneBackupView.trash")
        const bottom = trash.mapToItem(flick, 0, trash.height).y
        verify(bottom <= flick.height + 0.5, "the Trash button is out of sight at " + bottom)
    }

    function test_moveToTheTrashAfterConfirmation() {
        const holder = page("backups")
        const view = holder.view
        mouseClick(rowNamed(view, "工作手机"))
        mouseClick(control(view, "iphoneBackupView.trash"))
        tryCompare(view.deleteAlert, "presented", true)
        compare(view.presenter.deleteMessage,
                Texts.f("「%@」的本地备份将移入废纸篓，可在删除历史中恢复；清空废纸篓后无法恢复。", ["工作手机"]))
        view.deleteAlert.cancelButton.clicked()
        tryCompare(view.presenter, "confirmingDelete", false)
        compare(holder.preview.moveCount, 0)

        mouseClick(control(view, "iphoneBackupView.trash"))
        tryCompare(view.deleteAlert, "presented", true)
        view.deleteAlert.confirmButton.clicked()
        tryCompare(holder.preview, "moveCount", 1)
        tryCompare(view.presenter.rows, "count", 3)
        tryCompare(view.presenter, "bannerText", Texts.f("已将「%@」移到废纸篓。", ["工作手机"]))
        compare(control(view, "iphoneBackupView.detailName").text, "林雨的 iPhone")
    }

    function test_failedMoveKeepsTheBackup() {
        const holder = page("backups")
        holder.preview.failMoves = true
        const view = holder.view
        mouseClick(rowNamed(view, "工作手机"))
        view.presenter.requestTrash()
        view.presenter.confirmDelete()
        tryCompare(holder.preview, "moveCount", 1)
        tryCompare(view.presenter, "errorMessage", Texts.t("备份路径校验失败，未删除。"))
        compare(view.presenter.rows.count, 4)
        compare(view.presenter.selectedID, "00008101-0011223344556677")
        tryVerify(() => control(view, "iphoneBackupView.errorCard").visible)
    }

    function test_everySkinDressesThePage() {
        const view = page("backups").view
        const banners = [["classic", false], ["cyberpunk", true], ["eva", true], ["industrial", true],
                         ["precision", true], ["steam", true], ["resonance", true]]
        for (const [name, shown] of banners) {
            testCase.Window.window.Skin.skin = name
            compare(control(view, "iphoneBackupView.consoleBanner").visible, shown, name)
        }
    }
}
