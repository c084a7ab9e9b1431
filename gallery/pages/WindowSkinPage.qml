import QtQuick
import CorvaneTestKit

// The main window on the skin page, reached through the sidebar's route.
Item {
    ShellPreview {
        id: preview
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: "skin"
    }
}
