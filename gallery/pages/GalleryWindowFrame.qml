import QtQuick
import Corvane

// What the main window shows at a given window size: the menu bar over the root view
// (sidebar, status bar and the page of `section`).
Item {
    id: frame

    required property AppShell shell
    property string section: "overview"
    readonly property alias rootView: rootView

    AppMenuBar {
        id: menu
        width: frame.width
        shell: frame.shell
    }

    RootView {
        id: rootView
        anchors.top: menu.bottom
        anchors.bottom: frame.bottom
        width: frame.width
        shell: frame.shell
    }

    Component.onCompleted: rootView.navigator.selection = section
}
