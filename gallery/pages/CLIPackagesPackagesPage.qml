import QtQuick
import Corvane
import CorvaneTestKit

// The uninstaller's command-line packages over the "packages" fixture.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    CLIPackagesPreview {
        id: packages
        fixture: "packages"
    }

    UninstallerPreview {
        id: uninstaller
        packages: packages.model
    }

    UninstallerView {
        anchors.fill: parent
        cleanController: preview.shell.cleanController
        pageModel: uninstaller.models
        scansOnAppear: false
        Component.onCompleted: presenter.mode = "commandLine"
    }
}
