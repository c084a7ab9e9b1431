import QtQuick
import Corvane
import CorvaneTestKit

// The overview's permission card, as a sandbox that hides the home folder shows it, and the
// overview page with the card in its slot.
Item {
    id: root

    implicitHeight: 640

    ShellPreview {
        id: preview
        accessState: "denied"
        Component.onCompleted: shell.onboarding.start()
    }

    OverviewView {
        anchors.fill: parent
        scanController: preview.shell.scanController
        resultsState: preview.shell.resultsState
        navigator: Navigator {}
        settings: preview.shell.settings
        onboarding: preview.shell.onboarding
    }
}
