import QtQuick
import Corvane
import CorvaneTestKit

// The uninstaller's command-line packages over the "warnings" fixture.
Item {
    ShellPreview {
        id: preview
        content: "junk"
    }

    CLIPackagesPreview {
        id: packages
        fixture: "warnings"
    }

    CommandLineUninstallerPage {
        anchors.fill: parent
        cleanController: preview.shell.cleanController
        pageModel: packages.model
        scansOnAppear: false
    }
}
