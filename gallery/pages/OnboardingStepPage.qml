import QtQuick
import Corvane
import CorvaneTestKit

// The first-run guide's sheet at one step, over the page background, with access as the
// probe answers it (granted on Linux outside a sandbox that hides the home folder).
Item {
    id: root

    property int step: OnboardingModel.Welcome
    property string access: "granted"
    property bool fullScan: false

    ShellPreview {
        id: preview
        firstLaunch: true
        accessState: root.access
    }

    ThemedPageBackground {
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.25)
    }

    Loader {
        id: loader
        anchors.centerIn: parent
        active: false
        sourceComponent: OnboardingView {
            model: preview.shell.onboarding
        }
    }

    Component.onCompleted: {
        const model = preview.shell.onboarding
        model.start()
        for (let i = 0; i < root.step; ++i)
            model.advance()
        model.quickScan = !root.fullScan
        loader.active = true
    }
}
