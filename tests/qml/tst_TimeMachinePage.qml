import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The local snapshots page over scripted calls: the regions of each model state, choosing a
// snapshot on the timeline, and a deletion after its confirmation (cancelling runs nothing).
TestCase {
    id: testCase
    name: "TimeMachinePage"
    when: windowShown
    width: 900
    height: 1400

    Component {
        id: pageComponent
        Item {
            id: holder
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            property string startState: "loaded"
            TimeMachinePreview {
                id: preview
                state: holder.startState
            }
            TimeMachineSnapshotView {
                id: view
                anchors.fill: parent
                keptModel: preview.model
                loadsOnAppear: false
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
            { tag: "fresh", state: "fresh", count: "快照数量未知", invitation: true, list: false, empty: false,
              error: false, stale: false },
            { tag: "loaded", state: "loaded", count: "4 个本地快照", invitation: false, list: true, empty: false,
              error: false, stale: false },
            { tag: "empty", state: "empty", count: "0 个本地快照", invitation: false, list: false, empty: true,
              error: false, stale: false },
            { tag: "failed", state: "failed", count: "快照数量未知", invitation: false, list: false, empty: false,
              error: true, stale: false },
            { tag: "stale", state: "stale", count: "快照数量未知", invitation: false, list: true, empty: false,
              error: true, stale: true },
        ]
    }

    function test_states(data) {
        const view = page(data.state).view
        compare(control(view, "timeMachineView.count").text, data.count)
        compare(control(view, "timeMachineView.invitation").visible, data.invitation)
        compare(control(view, "timeMachineView.arrangement").visible, data.list)
        compare(control(view, "timeMachineView.empty").visible, data.empty)
        compare(control(view, "timeMachineView.errorCard").visible, data.error)
        compare(control(view, "timeMachineView.staleNote").visible, data.stale)
    }

    function test_busyDisablesReadAndDelete() {
        const view = page("deleting").view
        verify(control(view, "timeMachineView.busy").visible)
        compare(control(view, "timeMachineView.read").enabled, false)
        mouseClick(control(view, "timeMachineView.row.3"))
        compare(control(view, "timeMachineView.delete").enabled, false)
    }

    function test_failureShowsItsDiagnostics() {
        const view = page("failed").view
        verify(view.presenter.errorText.indexOf("snapper") >= 0)
        mouseClick(control(view, "timeMachineView.showDiagnostics"))
        tryCompare(view.diagnosticsSheet, "visible", true)
        verify(control(view.diagnosticsSheet.contentItem, "timeMachineView.diagnosticsText").text.indexOf("not installed") >= 0)
        mouseClick(control(view.diagnosticsSheet.contentItem, "timeMachineView.closeDiagnostics"))
        tryCompare(view.presenter, "showsDiagnostics", false)
    }

    function test_deleteAnOlderSnapshot() {
        const holder = page("loaded")
        const view = holder.view
        const remove = control(view, "timeMachineView.delete")
        compare(remove.enabled, false) // the newest is kept
        compare(control(view, "timeMachineView.deletionNote").text, "默认保留最近一次快照，供本机恢复使用。")

        mouseClick(control(view, "timeMachineView.row.3"))
        tryCompare(remove, "enabled", true)
        mouseClick(remove)
        tryCompare(view.deleteAlert, "presented", true)
        view.deleteAlert.cancelButton.clicked()
        tryCompare(view.presenter, "confirmingDeletion", false)
        compare(holder.preview.removeCount, 0)

        mouseClick(remove)
        tryCompare(view.deleteAlert, "presented", true)
        view.deleteAlert.confirmButton.clicked()
        tryCompare(holder.preview, "removeCount", 1)
        tryCompare(view.presenter, "notice", "已提交快照删除请求。系统可能仍在处理，实际回收空间未估算。")
        compare(view.presenter.rows.count, 3)
        compare(control(view, "timeMachineView.count").text, "3 个本地快照")
    }

    // Whenever the presenter says it changed, and whenever its model did, the notice, the
    // count and the rows read as one state: never the deletion's notice beside the old list.
    function test_noticeComesWithTheListItDescribes() {
        const holder = page("loaded")
        const presenter = holder.view.presenter
        presenter.select(presenter.rows.get(3).snapshotId)
        tryCompare(presenter, "deleteEnabled", true)

        const seen = []
        const record = () => seen.push({ notice: presenter.notice, rows: presenter.rows.count,
                                         countText: presenter.countText })
        presenter.changed.connect(record)
        holder.preview.model.changed.connect(record)
        presenter.requestDeletion()
        presenter.confirmDeletion()
        tryCompare(presenter, "notice", "已提交快照删除请求。系统可能仍在处理，实际回收空间未估算。")

        verify(seen.length > 0)
        for (const state of seen) {
            compare(state.countText, state.rows + " 个本地快照", JSON.stringify(state))
            verify(state.notice === "" || state.rows === 3, JSON.stringify(state))
        }
        compare(seen[seen.length - 1].rows, 3)
    }

    // Beside a timeline far taller than the window, the detail column stays 12 below the
    // top of the visible page, never taller than the page less 24, and ends with the timeline.
    function test_wideDetailStaysInView() {
        const holder = page("long")
        holder.anchors.fill = undefined
        holder.width = 1000
        holder.height = 690
        const view = holder.view
        tryCompare(view, "wide", true)
        const column = control(view, "timeMachineView.detailColumn")
        const flick = view.flickable
        const timeline = control(view, "timeMachineView.timeline")
        tryVerify(() => timeline.height > flick.height + 300)
        verify(column.height <= flick.height - 24 + 0.5)
        compare(column.inner.mapToItem(column, 0, 0).y, 0)

        flick.contentY = 900
        tryVerify(() => Math.abs(column.inner.mapToItem(flick, 0, 0).y - 12) < 0.5)
        verify(control(view, "timeMachineView.delete").enabled)

        flick.contentY = flick.contentHeight - flick.height
        tryVerify(() => column.inner.mapToItem(timeline, 0, 0).y + column.height <= timeline.height + 0.5)
        verify(column.inner.mapToItem(timeline, 0, 0).y > 0)
    }

    function test_detailScrollsInsideOnlyWhenTheWindowIsLow_data() {
        return [
            { tag: "tall window", height: 1400, scrolls: false },
            { tag: "low window", height: 300, scrolls: true },
        ]
    }

    function test_detailScrollsInsideOnlyWhenTheWindowIsLow(data) {
        const holder = page("loaded")
        holder.anchors.fill = undefined
        holder.width = 1000
        holder.height = data.height
        const view = holder.view
        tryCompare(view, "wide", true)
        const column = control(view, "timeMachineView.detailColumn")
        const card = control(view, "timeMachineView.detail")
        tryVerify(() => card.implicitHeight > 200)
        compare(column.scrolls, data.scrolls)
        compare(column.inner.interactive, data.scrolls)
        if (data.scrolls)
            compare(column.height, view.flickable.height - 24)
        else
            compare(column.height, card.implicitHeight)
    }

    function test_narrowPutsTheDetailBelow() {
        const holder = page("loaded")
        holder.anchors.fill = undefined
        holder.width = 560
        holder.height = 1400
        const view = holder.view
        tryCompare(view, "wide", false)
        const timeline = control(view, "timeMachineView.timeline")
        const detail = control(view, "timeMachineView.detail")
        verify(detail.mapToItem(view, 0, 0).y > timeline.mapToItem(view, 0, 0).y + timeline.height - 1)
    }
}
