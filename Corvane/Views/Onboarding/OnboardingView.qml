import QtQuick
import QtQuick.Controls
import Corvane

// The first-run guide's sheet content: a fixed 780 × 560 card with the step dots and "跳过"
// above the current step. It keeps no state; every step comes from its presenter, and the
// two ways out report to the root view through the signals.
Item {
    id: onboardingView

    required property OnboardingModel model
    readonly property alias presenter: presenter

    // The guide's own colours: the same in every skin.
    readonly property color accent: Skin.palette.fixed.onboardingAccent
    readonly property color sky: Skin.palette.fixed.onboardingSky
    readonly property color green: Skin.palette.fixed.onboardingGreen
    readonly property color orange: Skin.palette.fixed.onboardingOrange
    readonly property bool dark: Skin.dark
    readonly property bool reduceMotion: Skin.reduceMotion
    // Large step titles: rounded, monospaced or the default design, by skin.
    readonly property string titleFont: Skin.style.fonts.title
    readonly property color primaryText: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.92) : SkinKit.fade(Skin.palette.fixed.black, 0.86)
    readonly property color secondaryText: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.58) : SkinKit.fade(Skin.palette.fixed.black, 0.5)
    // The text columns' ground and the fill of small rows.
    readonly property color columnWhite: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.065) : "white"
    readonly property color rowFill: dark ? SkinKit.fade(Skin.palette.fixed.white, 0.09) : SkinKit.fade(Skin.palette.fixed.black, 0.035)
    readonly property Item stepItem: steps.currentItem

    // A colour at another opacity.
    function tint(c, alpha) {
        return Qt.alpha(c, alpha)
    }

    signal startScanRequested()
    signal finishedWithoutScan()

    function finishWithoutScan() {
        presenter.finish()
        finishedWithoutScan()
    }

    function finishAndScan() {
        presenter.finish()
        startScanRequested()
    }

    OnboardingPresenter {
        id: presenter
        model: onboardingView.model
    }

    objectName: "onboardingView"
    implicitWidth: 780
    implicitHeight: 560
    width: 780
    height: 560

    SkinSurface {
        anchors.fill: parent
        shape: SkinSurface.RoundedRect
        radius: 12
        fills: [{ stops: onboardingView.dark ? [0, Skin.palette.fixed.onboardingNightTop, 1, Skin.palette.fixed.onboardingNightBottom]
                                    : [0, Skin.palette.fixed.onboardingDayTop, 1, Skin.palette.fixed.onboardingDayBottom],
                  direction: SkinSurface.Diagonal }]
    }

    OnboardingHeader {
        id: header
        width: parent.width
        sheet: onboardingView
    }

    StackView {
        id: steps
        objectName: "onboardingView.steps"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: 24
        clip: true

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "x"; from: 60; to: 0; duration: 250; easing.type: Easing.InOutQuad }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "x"; from: 0; to: 60; duration: 250; easing.type: Easing.InOutQuad }
            }
        }

        Component.onCompleted: replace(null, onboardingView.stepComponent(presenter.step), {}, StackView.Immediate)
    }

    // From the first step shown on (the presenter announces its model while it is built).
    Connections {
        target: presenter
        enabled: steps.depth > 0
        function onStepChanged() {
            steps.replace(null, onboardingView.stepComponent(presenter.step), {},
                          onboardingView.reduceMotion ? StackView.Immediate : StackView.ReplaceTransition)
        }
    }

    function stepComponent(step) {
        switch (step) {
        case OnboardingModel.Permission:
            return permissionStep
        case OnboardingModel.Scan:
            return scanStep
        case OnboardingModel.Complete:
            return completeStep
        default:
            return welcomeStep
        }
    }

    Component {
        id: welcomeStep
        OnboardingWelcomeStep { sheet: onboardingView }
    }
    Component {
        id: permissionStep
        OnboardingPermissionStep { sheet: onboardingView }
    }
    Component {
        id: scanStep
        OnboardingScanStep { sheet: onboardingView }
    }
    Component {
        id: completeStep
        OnboardingCompleteStep { sheet: onboardingView }
    }
}
