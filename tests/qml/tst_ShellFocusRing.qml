import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The first Tab stops of the main window show where the focus is: the settings button and
// the scan control of the sidebar, then the overview's buttons, in the classic skin and a
// console skin.
Item {
    id: root
    width: 1000
    height: 660

    ShellPreview {
        id: preview
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: preview.shell
    }

    KeysTestCase {
        name: "ShellFocusRing"
        when: windowShown

        function ringOf(item) {
            for (const name of ["open-settings.focusRing", "sidebar.scan-action.focusRing"]) {
                const ring = findChild(item, name)
                if (ring)
                    return ring
            }
            return null
        }

        function test_firstTabStopsShowTheirRing() {
            for (const skin of ["classic", "industrial"]) {
                root.Window.window.Skin.skin = skin
                rootView.sidebar.list.forceActiveFocus()
                const seen = []
                let holder = rootView.sidebar.list
                for (let i = 0; i < 4; ++i) {
                    pressOn(holder, Qt.Key_Tab)
                    const item = root.Window.activeFocusItem
                    verify(item, skin)
                    seen.push(item.objectName)
                    holder = item
                    verify(item.visualFocus === true, skin + " " + item.objectName)
                    const ring = ringOf(item)
                    if (ring)
                        verify(ring.visible, skin + " " + item.objectName)
                }
                verify(seen.indexOf("open-settings") >= 0, seen.join(","))
                pressOn(holder, Qt.Key_Tab)
            }
            root.Window.window.Skin.skin = "classic"
        }
    }
}
