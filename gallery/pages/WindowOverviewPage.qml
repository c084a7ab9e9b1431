import QtQuick
import CorvaneTestKit

// The main window on the overview after a scan of the junk fixture.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: "overview"
    }

    Component.onCompleted: preview.scanNow()
}
