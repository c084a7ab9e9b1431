import QtQuick
import CorvaneTestKit

// The main window at a first launch: the guide's sheet over the overview.
Item {
    ShellPreview {
        id: preview
        firstLaunch: true
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: "overview"
    }
}
