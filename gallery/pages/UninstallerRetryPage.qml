import QtQuick
import Corvane
import CorvaneTestKit

// The uninstaller page over its fixture, state "retry", apps mode.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    UninstallerPreview {
        id: uninstaller
        state: "retry"
    }

    UninstallerView {
        anchors.fill: parent
        cleanController: preview.shell.cleanController
        pageModel: uninstaller.models
        scansOnAppear: false
        Component.onCompleted: presenter.mode = "apps"
    }
}
