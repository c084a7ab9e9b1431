pragma ComponentBehavior: Bound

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

    readonly property Item stepItem: steps.currentItem

    signal startScanRequested()
    signal finishedWithoutScan()

    function finishWithoutScan() {
        sheetGuide.finishWithoutScan()
    }

    function finishAndScan() {
        sheetGuide.finishAndScan()
    }

    OnboardingPresenter {
        id: presenter
        model: onboardingView.model
    }

    OnboardingGuide {
        id: sheetGuide
        presenter: onboardingView.presenter
        onStartScanRequested: onboardingView.startScanRequested()
        onFinishedWithoutScan: onboardingView.finishedWithoutScan()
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
        fills: [{ stops: sheetGuide.dark ? [0, Skin.palette.fixed.onboardingNightTop, 1, Skin.palette.fixed.onboardingNightBottom]
                                    : [0, Skin.palette.fixed.onboardingDayTop, 1, Skin.palette.fixed.onboardingDayBottom],
                  direction: SkinSurface.Diagonal }]
    }

    OnboardingHeader {
        id: header
        width: parent.width
        guide: sheetGuide
    }

    StackView {
        id: steps
        objectName: "onboardingView.steps"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: sheetGuide.margin
        anchors.rightMargin: sheetGuide.margin
        anchors.bottomMargin: sheetGuide.margin
        clip: true

        // The new step slides in from the trailing edge, the old one out towards it.
        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "x"; from: steps.width; to: 0; duration: 250; easing.type: Easing.InOutQuad }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "x"; from: 0; to: steps.width; duration: 250; easing.type: Easing.InOutQuad }
            }
        }

        Component.onCompleted: replace(null, onboardingView.stepComponent(presenter.step), {}, StackView.Immediate)
    }

    // The current step's default button holds the focus, so Return moves on.
    function focusDefaultButton() {
        const step = steps.currentItem
        // Every step declares its default button; the stack knows them only as items.
        // qmllint disable type
        const button = step ? step.defaultButton as Item : null
        // qmllint enable type
        if (button)
            button.forceActiveFocus(Qt.OtherFocusReason)
    }

    Connections {
        target: steps
        function onCurrentItemChanged() {
            onboardingView.focusDefaultButton()
        }
    }

    // From the first step shown on (the presenter announces its model while it is built).
    Connections {
        target: presenter
        enabled: steps.depth > 0
        function onStepChanged() {
            steps.replace(null, onboardingView.stepComponent(presenter.step), {},
                          sheetGuide.reduceMotion ? StackView.Immediate : StackView.ReplaceTransition)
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
        OnboardingWelcomeStep { guide: sheetGuide }
    }
    Component {
        id: permissionStep
        OnboardingPermissionStep { guide: sheetGuide }
    }
    Component {
        id: scanStep
        OnboardingScanStep { guide: sheetGuide }
    }
    Component {
        id: completeStep
        OnboardingCompleteStep { guide: sheetGuide }
    }
}
