import QtQuick
import Corvane
import CorvaneTestKit

// The uninstaller page over its fixture, state "running", apps mode.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    UninstallerPreview {
        id: uninstaller
        state: "running"
    }

    UninstallerView {
        anchors.fill: parent
        cleanController: preview.shell.cleanController
        pageModel: uninstaller.models
        scansOnAppear: false
        Component.onCompleted: presenter.mode = "apps"
    }
}
