import QtQuick
import Corvane
import CorvaneTestKit

// The main window's content: sidebar, console status bar and the overview page.
Item {
    ShellPreview {
        id: preview
    }

    RootView {
        anchors.fill: parent
        shell: preview.shell
    }
}
