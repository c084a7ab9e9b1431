import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The unlock sheet's copies list stops at 220 points; when its groups are longer, its scroll
// indicator shows without the user scrolling first, and it shows nothing when all fit.
KeysTestCase {
    id: testCase
    name: "DuplicateUnlockSheetList"
    when: windowShown
    width: 700
    height: 900

    Component {
        id: unlockSheet
        ProtectedDuplicateUnlockSheet {}
    }

    function groupsOf(count) {
        const groups = []
        for (let i = 0; i < count; ++i)
            groups.push({keeper: "/home/user/Documents/keep" + i + ".bin",
                         copies: [{id: "c" + i, path: "/home/user/Pictures/copy" + i + ".bin", allocatedSize: 4096}]})
        return groups
    }

    function scrollBarIn(item) {
        if (item.objectName === "skinScrollBar")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = scrollBarIn(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function test_indicatorShowsWhenTheListDoesNotFit_data() {
        return [
            {tag: "two groups fit", count: 2, shown: false},
            {tag: "thirty groups overflow", count: 30, shown: true},
        ]
    }

    function test_indicatorShowsWhenTheListDoesNotFit(data) {
        const sheet = createTemporaryObject(unlockSheet, testCase.Window.window.contentItem, {groups: groupsOf(data.count)})
        waitForRendering(sheet)
        const bar = scrollBarIn(sheet)
        verify(bar, "the copies list has a scroll indicator")
        tryCompare(bar.contentItem, "visible", data.shown)
        verify(bar.visible)
    }
}
