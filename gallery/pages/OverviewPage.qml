import QtQuick
import Corvane
import CorvaneTestKit

// The overview page after a scan of the junk fixture home, drawn to its full height.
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

    OverviewView {
        id: view
        anchors.fill: parent
        scanController: preview.shell.scanController
        resultsState: preview.shell.resultsState
        navigator: navigator
        settings: preview.shell.settings
        onboarding: null
    }

    // A scan closes every row, so the row is opened once the scan is over.
    Component.onCompleted: {
        preview.scanNow()
        view.presenter.toggleCategory("cache")
    }
}
