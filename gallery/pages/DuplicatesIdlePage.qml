import QtQuick
import Corvane
import CorvaneTestKit

// The duplicates page before any search: compare folders chosen, nothing found yet.
Item {
    ShellPreview {
        id: preview
        content: "duplicates"
    }

    DuplicateFilesView {
        anchors.fill: parent
        settings: preview.shell.settings
        duplicateFiles: preview.shell.duplicateFiles
    }
}
