import QtQuick
import CorvaneTestKit

// The main window on the scan rules page, reached through the sidebar's route.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: "rules"
    }
}
