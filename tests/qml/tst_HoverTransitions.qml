import QtQuick
import QtTest
import Corvane

// Buttons whose hover look eases in and out: the Trash page's utility and action buttons and
// the panel's skinned scan button. Pressing changes their look at once; only the hover moves.
TestCase {
    id: testCase
    name: "HoverTransitions"
    when: windowShown
    width: 500
    height: 300

    Component {
        id: utilityComponent
        TrashUtilityButton { x: 40; y: 40; text: "全选"; symbol: "checkmark.square" }
    }
    Component {
        id: actionComponent
        TrashActionButton { x: 40; y: 40; primary: true; text: "彻底删除所选"; symbol: "trash" }
    }
    Component {
        id: scanComponent
        PanelScanButton { x: 40; y: 40; title: "开始扫描" }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function cleanup() {
        testCase.Window.window.Skin.reduceMotion = false
        mouseMove(host(), 490, 290)
    }

    function test_hoverEases_data() {
        return [
            { tag: "trash utility", component: utilityComponent },
            { tag: "trash action", component: actionComponent },
            { tag: "panel scan", component: scanComponent },
        ]
    }

    function test_hoverEases(data) {
        testCase.Window.window.Skin.reduceMotion = false
        const button = createTemporaryObject(data.component, host())
        compare(button.hoverLevel, 0)
        mouseMove(button, button.width / 2, button.height / 2)
        verify(button.hovered)
        // The hover look starts moving now and arrives a moment later.
        verify(button.hoverLevel < 1, "the hover eases in")
        tryCompare(button, "hoverLevel", 1)
        mouseMove(host(), 490, 290)
        verify(!button.hovered)
        verify(button.hoverLevel > 0, "the hover eases out")
        tryCompare(button, "hoverLevel", 0)
    }

    function test_reducedMotionSwitchesAtOnce_data() {
        return test_hoverEases_data()
    }

    function test_reducedMotionSwitchesAtOnce(data) {
        testCase.Window.window.Skin.reduceMotion = true
        const button = createTemporaryObject(data.component, host())
        mouseMove(button, button.width / 2, button.height / 2)
        verify(button.hovered)
        compare(button.hoverLevel, 1)
        mouseMove(host(), 490, 290)
        compare(button.hoverLevel, 0)
    }
}
