import QtQuick
import Corvane
import CorvaneTestKit

// The duplicates page after a search, scrolled to its end: the last ordinary groups and the
// section of protected copies with its unlock button.
Item {
    id: root

    property bool galleryReady: false

    ShellPreview {
        id: preview
        content: "duplicates"
    }

    DuplicateFilesView {
        id: view
        anchors.fill: parent
        settings: preview.shell.settings
        duplicateFiles: preview.shell.duplicateFiles
    }

    // The list settles its rows after the result; the end is asked for again until it holds.
    Timer {
        id: toEnd
        property int tries: 0
        interval: 50
        repeat: true
        onTriggered: {
            view.list.keepsTop = false
            view.list.positionViewAtEnd()
            tries += 1
            if (tries >= 10) {
                stop()
                root.galleryReady = true
            }
        }
    }

    Component.onCompleted: {
        preview.scanDuplicatesNow()
        toEnd.start()
    }
}
