import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The guide's motion with reduce motion off: a new step comes in from the sheet's trailing
// edge, and the permission step's shield keeps pulsing once access has changed.
Item {
    id: root
    width: 900
    height: 700

    ShellPreview {
        id: preview
        firstLaunch: true
        accessState: "denied"
    }

    Loader {
        id: loader
        active: false
        sourceComponent: OnboardingView {
            model: preview.shell.onboarding
        }
    }

    TestCase {
        id: testCase
        name: "OnboardingMotion"
        when: windowShown

        readonly property OnboardingModel model: preview.shell.onboarding
        readonly property var view: loader.item

        function part(name) {
            return view ? findChild(view, name) : null
        }

        function initTestCase() {
            root.Window.window.Skin.reduceMotion = false
            model.start()
            loader.active = true
            tryVerify(() => view !== null && part("onboardingWelcome") !== null)
        }

        function cleanupTestCase() {
            root.Window.window.Skin.reduceMotion = true
        }

        function test_1_aNewStepEntersFromTheTrailingEdge() {
            mouseClick(part("onboardingWelcome.start"))
            compare(model.step, OnboardingModel.Permission)
            const steps = part("onboardingView.steps")
            const entering = steps.currentItem
            verify(entering !== null)
            // At the start of the slide the step lies beyond the half of the sheet's width.
            verify(entering.x > steps.width / 2, "entering x " + entering.x + " of " + steps.width)
            tryCompare(entering, "x", 0, 2000)
            tryCompare(entering, "opacity", 1, 2000)
        }

        function test_2_theShieldKeepsPulsingAfterAccessChanges() {
            if (model.step === OnboardingModel.Welcome)
                mouseClick(part("onboardingWelcome.start"))
            compare(model.step, OnboardingModel.Permission)
            tryVerify(() => part("onboardingPermission.panelSymbol") !== null)
            const symbol = part("onboardingPermission.panelSymbol")
            compare(model.fdaState, "denied")
            compare(symbol.opacity, 1)
            model.fdaState = "granted"
            // The pulse fades the shield and brings it back, again and again.
            tryVerify(() => symbol.opacity < 0.6, 3000, "first fade")
            tryVerify(() => symbol.opacity > 0.95, 3000, "back")
            tryVerify(() => symbol.opacity < 0.6, 3000, "fades again")
        }
    }
}
