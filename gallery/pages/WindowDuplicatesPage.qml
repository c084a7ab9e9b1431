import QtQuick
import CorvaneTestKit

// The main window on the duplicates page after a search of its fixture home.
Item {
    ShellPreview {
        id: preview
        content: "duplicates"
    }

    GalleryWindowFrame {
        anchors.fill: parent
        shell: preview.shell
        section: "duplicates"
    }

    Component.onCompleted: {
        preview.scanDuplicatesNow()
        const ids = preview.shell.duplicateFiles.groups.copyIDs()
        if (ids.length > 0)
            preview.shell.duplicateFiles.toggle(ids[0])
    }
}
