import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// Nine groups of identical files in a page that shows about two: the list builds only the
// groups in view, yet Tab, Shift+Tab, the arrows, Home and End reach every group (each one in
// view as it takes the keys), and a clip's preview in a group far below opens by keys.
KeysTestCase {
    id: testCase
    name: "DuplicateGroupKeys"
    when: windowShown
    width: 900
    height: 800

    Component {
        id: pageComponent
        Item {
            id: holder
            // The page at the main window's smallest size, less the sidebar and the bars.
            width: 783
            height: 600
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

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function skins_data() {
        return [{ tag: "classic", skin: "classic" }, { tag: "eva", skin: "eva" }]
    }
    function test_tabWalksEveryGroup_data() { return skins_data() }
    function test_arrowsHomeAndEndWalkEveryGroup_data() { return skins_data() }
    function test_clipFarBelowPreviewsByKeys_data() { return skins_data() }
    function test_keysStayOnAGroupScrolledAway_data() { return skins_data() }

    function focused() {
        return testCase.Window.window.activeFocusItem
    }

    // The index of the group holding `item`, or -1.
    function groupOf(item) {
        for (let p = item; p; p = p.parent) {
            if (p.groupIndex !== undefined)
                return p.groupIndex
        }
        return -1
    }

    function control(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function firstStop(list, group) {
        const row = list.itemAtIndex(group)
        verify(row, "group " + group + " is built")
        return row.nextItemInFocusChain(true)
    }

    // The page searched over the preview's five groups and four more, larger than the clip's.
    function searched(skin) {
        testCase.Window.window.Skin.skin = skin
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        const preview = holder.preview
        for (let i = 0; i < 4; ++i) {
            const bytes = 3000000 - 100000 * i
            verify(preview.writeHomeFile("Downloads/Extra/set-" + i + ".bin", bytes))
            verify(preview.writeHomeFile("Projects/extra/set-" + i + " copy.bin", bytes))
        }
        const view = holder.view
        const model = preview.shell.duplicateFiles
        waitForRendering(view)
        const start = control(view.list, "duplicateFilesView.startScan")
        tryVerify(() => start.enabled)
        start.forceActiveFocus(Qt.TabFocusReason)
        pressOn(start, Qt.Key_Space)
        tryCompare(model, "phase", DuplicateFilesModel.Finished, 20000)
        tryCompare(view.presenter, "resultArea", "groupList")
        compare(view.list.count, 9)
        waitForRendering(view)
        // What makes the walk worth testing: the groups below the first few are not built.
        for (let group = 4; group < 9; ++group)
            verify(view.list.itemAtIndex(group) === null, skin + ": group " + group + " is not built yet")
        return holder
    }

    // The focused stop lies inside the list's viewport, and still holds the keys there once
    // the list has laid out its rows.
    function verifyInView(list, message) {
        const item = focused()
        const shown = () => {
            const at = item.mapToItem(list, 0, 0)
            return at.y >= 0 && at.y + item.height <= list.height
        }
        tryVerify(() => !isPolishScheduled(list) && shown(), 2000, message + ": " + item.objectName + " in view")
        compare(focused(), item, message + ": the keys stay")
    }

    // Presses `key` (with `modifiers`) from the focus on until it rests on `end` or stays put;
    // returns the groups it went through in order and the stops it took in each, and checks
    // that each group it came into took the keys at its first stop (its last when
    // `entryIsLast`) and showed it.
    function walk(list, key, modifiers, end, entryIsLast) {
        const groups = []
        const stops = {}
        for (let i = 0; i < 300 && focused() !== end; ++i) {
            const before = focused()
            pressOn(before, key, modifiers)
            if (focused() === before)
                break
            const group = groupOf(focused())
            if (group < 0)
                continue
            verifyInView(list, "group " + group)
            stops[group] = (stops[group] || 0) + 1
            if (groups[groups.length - 1] !== group)
                groups.push(group)
            if (group !== groupOf(before)) {
                const row = list.itemAtIndex(group)
                const entry = entryIsLast ? lastStopOf(row) : row.nextItemInFocusChain(true)
                compare(focused(), entry, "group " + group + " took the keys at its " + (entryIsLast ? "last" : "first") + " stop")
            }
        }
        return { groups: groups, stops: stops }
    }

    function lastStopOf(row) {
        let stop = row.nextItemInFocusChain(true)
        for (let next = stop.nextItemInFocusChain(true); groupOf(next) === row.groupIndex && next !== stop;
             next = next.nextItemInFocusChain(true))
            stop = next
        return stop
    }

    function allGroups(forward) {
        const groups = [0, 1, 2, 3, 4, 5, 6, 7, 8]
        return forward ? groups : groups.reverse()
    }

    // Every stop of a group: the kept file's preview and reveal, and each copy's check box,
    // preview and reveal.
    function verifyEveryStop(holder, stops) {
        const groups = holder.preview.shell.duplicateFiles.groups
        for (let group = 0; group < 9; ++group)
            compare(stops[group], 2 + 3 * groups.get(group).copyCount, "the stops of group " + group)
    }

    function test_tabWalksEveryGroup(data) {
        const holder = searched(data.skin)
        const list = holder.view.list
        const start = control(list, "duplicateFilesView.startScan")
        const unlock = control(list, "duplicateFilesView.unlock")

        // From the header through every group, each stop once, to the protected copies.
        start.forceActiveFocus(Qt.TabFocusReason)
        const down = walk(list, Qt.Key_Tab, Qt.NoModifier, unlock, false)
        compare(down.groups, allGroups(true))
        verifyEveryStop(holder, down.stops)
        compare(focused(), unlock, "Tab out of the last group goes on to the protected copies")

        // And back, each group entered at its last stop, to the header.
        const up = walk(list, Qt.Key_Backtab, Qt.ShiftModifier, start, true)
        compare(up.groups, allGroups(false))
        verifyEveryStop(holder, up.stops)
        compare(focused(), start, "Shift+Tab out of the first group goes back to the header")
    }

    function test_arrowsHomeAndEndWalkEveryGroup(data) {
        const holder = searched(data.skin)
        const list = holder.view.list
        const first = firstStop(list, 0)
        first.forceActiveFocus(Qt.TabFocusReason)

        // Down to the last stop of the last group, where it stays.
        const down = walk(list, Qt.Key_Down, Qt.NoModifier, null, false)
        compare(down.groups, allGroups(true))
        const last = focused()
        compare(groupOf(last), 8)
        compare(last, lastStopOf(list.itemAtIndex(8)))
        pressOn(last, Qt.Key_Down)
        compare(focused(), last, "Down stays at the last stop")

        // Up back to the first stop of the first group, where it stays.
        const up = walk(list, Qt.Key_Up, Qt.NoModifier, null, true)
        compare(up.groups, allGroups(false))
        const top = focused()
        compare(top, firstStop(list, 0))
        pressOn(top, Qt.Key_Up)
        compare(focused(), top, "Up stays at the first stop")

        // End and Home: the first stop of the last and of the first group, shown.
        pressOn(top, Qt.Key_End)
        compare(groupOf(focused()), 8)
        compare(focused(), firstStop(list, 8))
        verifyInView(list, "End")
        pressOn(focused(), Qt.Key_Down)
        compare(groupOf(focused()), 8)
        pressOn(focused(), Qt.Key_Home)
        compare(focused(), firstStop(list, 0))
        verifyInView(list, "Home")
    }

    function test_clipFarBelowPreviewsByKeys(data) {
        const holder = searched(data.skin)
        const view = holder.view
        const list = view.list
        const groups = holder.preview.shell.duplicateFiles.groups
        let clip = -1
        for (let group = 0; group < groups.count; ++group) {
            if (groups.get(group).keeper.endsWith("keynote-export.mov"))
                clip = group
        }
        compare(clip, 6, "the clip's group lies below the four added ones")
        verify(list.itemAtIndex(clip) === null, "the clip's group starts out of view")

        // Tab from the first group's first stop on to the clip's preview button.
        firstStop(list, 0).forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 100 && !(groupOf(focused()) === clip && focused().objectName === "fileActions.preview"); ++i)
            pressOn(focused(), Qt.Key_Tab)
        const button = focused()
        compare(groupOf(button), clip)
        compare(button.objectName, "fileActions.preview")
        verifyInView(list, "the clip's preview button")

        // Space opens the clip's preview.
        pressOn(button, Qt.Key_Space)
        tryCompare(view.previewSheet, "opened", true)
        compare(view.previewPath, groups.get(clip).keeper)
        pressOn(view.previewSheet, Qt.Key_Escape)
        tryCompare(view.previewSheet, "opened", false)
    }

    // A group that took the keys otherwise than by the walk (the page hands them on after an
    // action) keeps them while the list scrolls away from it, and Tab goes on from there.
    function test_keysStayOnAGroupScrolledAway(data) {
        const holder = searched(data.skin)
        const list = holder.view.list
        firstStop(list, 0).forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 20 && groupOf(focused()) !== 1; ++i)
            pressOn(focused(), Qt.Key_Down)
        compare(focused(), firstStop(list, 1))
        const row = list.itemAtIndex(0)
        verify(row, "group 0 is still built")
        const stop = lastStopOf(row)
        stop.forceActiveFocus(Qt.TabFocusReason)

        list.positionViewAtEnd()
        tryVerify(() => !isPolishScheduled(list) && list.atYEnd)
        compare(list.currentItem, row, "group 0 stays built")
        compare(focused(), stop, "the keys stay on group 0")

        pressOn(stop, Qt.Key_Tab)
        compare(groupOf(focused()), 1)
        compare(focused(), firstStop(list, 1))
        verifyInView(list, "group 1")
    }
}
