import QtQuick
import Corvane
import CorvaneTestKit

// The overview page while a scan runs: the page shown over a presenter held in a running
// scan, since a fixture scan ends before a picture can catch it.
Item {
    id: frame

    implicitHeight: view.contentHeight

    ShellPreview {
        id: preview
        content: "junk"
    }

    Navigator {
        id: navigator
    }

    // A scan at rule 5 of 12, nine seconds into a long stage.
    OverviewScanningSample {
        id: scanning
        scanController: preview.shell.scanController
        resultsState: preview.shell.resultsState
        settings: preview.shell.settings
    }

    OverviewView {
        id: view
        anchors.fill: parent
        scanController: preview.shell.scanController
        resultsState: preview.shell.resultsState
        navigator: navigator
        settings: preview.shell.settings
        onboarding: null
        presenter: scanning
    }
}
