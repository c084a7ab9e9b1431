import QtQuick
import CorvaneTestKit

// The main window on the history page over the prepared history.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    HistorySample {
        cleanController: preview.shell.cleanController
        home: preview.home
        trashFolder: preview.trashFolder
        Component.onCompleted: fill()
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: "history"
    }
}
