import QtQuick
import CorvaneTestKit

// The main window on one sidebar section, for the gallery's window pictures at the two
// window sizes (`--windows`).
Item {
    id: page

    property string section: "overview"

    ShellPreview {
        id: preview
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: page.section
    }
}
