import QtQuick
import Corvane
import CorvaneTestKit

// The duplicates page over its fixture home after a search: ordinary groups with two copies
// ticked, and the protected section.
Item {
    id: root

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

    Component.onCompleted: {
        preview.scanDuplicatesNow()
        const groups = preview.shell.duplicateFiles.groups
        if (groups.count > 0) {
            const ids = groups.copyIDs()
            preview.shell.duplicateFiles.toggle(ids[0])
            if (ids.length > 2)
                preview.shell.duplicateFiles.toggle(ids[2])
        }
    }
}
