import QtQuick
import Corvane
import CorvaneTestKit

// The duplicates page on a fresh shell: no compare folders yet.
Item {
    ShellPreview {
        id: preview
    }

    DuplicateFilesView {
        anchors.fill: parent
        settings: preview.shell.settings
        duplicateFiles: preview.shell.duplicateFiles
    }
}
