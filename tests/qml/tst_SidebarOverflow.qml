import QtQuick
import QtQuick.Controls
import QtTest
import Corvane
import CorvaneTestKit

// The sidebar's scroll bar stays in sight while its rows overflow, and is gone when they fit.
Item {
    id: root
    width: 1000
    height: 690

    ShellPreview {
        id: preview
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: preview.shell
    }

    TestCase {
        name: "SidebarOverflow"
        when: windowShown

        function test_scrollBarShowsOnlyOnOverflow() {
            const list = rootView.sidebar.list
            const bar = findChild(list, "sidebar.scrollBar")
            verify(bar)
            for (const skin of ["classic", "eva"]) {
                root.Window.window.Skin.skin = skin
                root.height = 420
                tryVerify(() => list.contentHeight > list.height, 2000, skin)
                compare(bar.policy, ScrollBar.AlwaysOn, skin)
                verify(bar.visible && bar.size < 1, skin)
                root.height = 2400
                tryVerify(() => list.contentHeight + list.topMargin + list.bottomMargin <= list.height, 2000, skin)
                compare(bar.policy, ScrollBar.AlwaysOff, skin)
            }
            root.height = 690
            root.Window.window.Skin.skin = "classic"
        }
    }
}
