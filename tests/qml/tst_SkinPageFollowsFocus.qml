import QtQuick
import QtTest
import Corvane

// A scrolling page follows the keyboard: Tab to a control below the fold moves the column
// just enough to show it, Shift+Tab back to the top moves it back; focus given without the
// keyboard, and items laid over the page, leave it where it is.
Item {
    id: root
    width: 500
    height: 300

    SkinPage {
        id: page
        anchors.fill: parent

        SkinButton {
            id: top
            objectName: "top"
            text: "top"
        }
        Item {
            implicitHeight: 900
        }
        SkinButton {
            id: middle
            objectName: "middle"
            text: "middle"
        }
        Item {
            implicitHeight: 900
        }
        SkinButton {
            id: bottom
            objectName: "bottom"
            text: "bottom"
        }

        overlays: SkinButton {
            id: overlay
            y: 250
            text: "overlay"
            activeFocusOnTab: false
        }
    }

    KeysTestCase {
        name: "SkinPageFollowsFocus"
        when: windowShown

        function shownInView(item) {
            const area = item.mapToItem(page, 0, 0, item.width, item.height)
            return area.y >= 0 && area.y + area.height <= page.height
        }

        function init() {
            page.flickable.contentY = 0
            top.forceActiveFocus(Qt.MouseFocusReason)
        }

        function test_tabRevealsTheControlBelowTheFold() {
            verify(!shownInView(middle))
            pressOn(top, Qt.Key_Tab)
            compare(root.Window.activeFocusItem, middle)
            tryVerify(() => shownInView(middle), 1000)
            // Just enough: the control sits near the bottom edge, with the margin below it.
            const area = middle.mapToItem(page, 0, 0, middle.width, middle.height)
            fuzzyCompare(page.height - (area.y + area.height), page.revealMargin, 1)

            pressOn(middle, Qt.Key_Tab)
            compare(root.Window.activeFocusItem, bottom)
            tryVerify(() => shownInView(bottom), 1000)
            verify(page.flickable.contentY <= page.flickable.contentHeight - page.flickable.height + 0.5,
                   "never beyond the end")

            pressOn(bottom, Qt.Key_Backtab)
            pressOn(middle, Qt.Key_Backtab)
            compare(root.Window.activeFocusItem, top)
            tryVerify(() => shownInView(top), 1000)
            compare(top.mapToItem(page, 0, 0).y, page.revealMargin, "just enough, upwards too")
        }

        function test_focusWithoutKeysOrOutsideTheColumnStays() {
            middle.forceActiveFocus(Qt.MouseFocusReason)
            wait(0)
            compare(page.flickable.contentY, 0, "a click's focus does not move the page")
            overlay.forceActiveFocus(Qt.TabFocusReason)
            wait(0)
            compare(page.flickable.contentY, 0, "an overlay is not part of the column")
        }
    }
}
