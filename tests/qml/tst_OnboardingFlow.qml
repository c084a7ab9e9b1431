import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The first-run guide in the main window on a fixture home: from the first launch through
// every step to its first scan, which is a quick one and does only what the guide says.
Item {
    id: root
    width: 1080
    height: 700

    ShellPreview {
        id: preview
        content: "junk"
        firstLaunch: true
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: preview.shell
    }

    KeysTestCase {
        id: testCase
        name: "OnboardingFlow"
        when: windowShown

        readonly property OnboardingModel model: preview.shell.onboarding
        readonly property var sheet: rootView.onboardingSheet

        function part(name) {
            return sheet.view ? findChild(sheet.view, name) : null
        }

        function press(name) {
            tryVerify(() => part(name) !== null && part(name).visible, 3000, name)
            const control = part(name)
            verify(control.enabled, name)
            mouseClick(control)
        }

        function itemsOf(ruleIdPrefix) {
            const items = preview.shell.scanController.items
            const found = []
            for (let i = 0; i < items.rowCount(); ++i) {
                const item = items.get(i)
                if (item.ruleId.startsWith(ruleIdPrefix))
                    found.push(item.path)
            }
            return found
        }

        function initTestCase() {
            root.Window.window.Skin.reduceMotion = true
        }

        function test_1_firstLaunchShowsTheGuideAtWelcome() {
            tryVerify(() => sheet.opened)
            verify(model.didStart)
            compare(model.step, OnboardingModel.Welcome)
            compare(sheet.view.width, 780)
            compare(sheet.view.height, 560)
            compare(part("onboardingHeader.dot0").width, 24)
            compare(part("onboardingHeader.dot1").width, 7)
            // No card under the sheet.
            compare(rootView.page.item.objectName, "overviewView")
            verify(!rootView.page.item.showsPermissionCard)
            // Escape does not close it.
            pressOn(sheet, Qt.Key_Escape)
            verify(sheet.opened)
            // The step's default button holds the focus.
            tryVerify(() => part("onboardingWelcome.start").activeFocus)
        }

        function test_2_permissionStepShowsTheLinuxAnswer() {
            // Return moves on from each step's default button.
            pressOn(part("onboardingWelcome.start"), Qt.Key_Return)
            compare(model.step, OnboardingModel.Permission)
            tryVerify(() => part("onboardingPermission.continue") !== null
                      && part("onboardingPermission.continue").activeFocus)
            tryVerify(() => part("onboardingPermission.stateTitle") !== null)
            compare(model.fdaState, "granted")
            compare(part("onboardingPermission.stateTitle").text, "主文件夹可读取")
            verify(!part("onboardingPermission.stateNote").visible, "no fallback note beside a readable home")
            verify(!part("onboardingPermission.openSettings"), "no settings pane on Linux")
            verify(!part("onboardingPermission.restartHint").visible)
            compare(part("onboardingHeader.dot1").width, 24)
            compare(part("onboardingHeader.dot0").width, 7)
            press("onboardingPermission.continue")
            compare(model.step, OnboardingModel.Scan)
        }

        function test_3_scanChoice() {
            tryVerify(() => part("onboardingScan.quick") !== null)
            verify(model.quickScan)
            verify(part("onboardingScan.quick").selected)
            verify(!part("onboardingScan.full").selected)
            press("onboardingScan.full")
            verify(!model.quickScan)
            verify(part("onboardingScan.full").selected)
            press("onboardingScan.quick")
            verify(model.quickScan)
            // One group of radio choices: the arrows move the focus to the other and choose it.
            part("onboardingScan.quick").forceActiveFocus(Qt.TabFocusReason)
            pressOn(part("onboardingScan.quick"), Qt.Key_Down)
            verify(part("onboardingScan.full").activeFocus)
            verify(!model.quickScan)
            pressOn(part("onboardingScan.full"), Qt.Key_Up)
            verify(part("onboardingScan.quick").activeFocus)
            verify(model.quickScan)
            pressOn(part("onboardingScan.quick"), Qt.Key_Right)
            verify(!model.quickScan)
            pressOn(part("onboardingScan.full"), Qt.Key_Left)
            verify(model.quickScan)
            press("onboardingScan.continue")
            compare(model.step, OnboardingModel.Complete)
        }

        function test_4_firstScanIsQuickAndLeavesTheSettingsWhole() {
            // The user's own folder rule and compare folders, which a quick scan leaves out.
            verify(preview.writeHomeFile("Projects/old-builds/app.bin", 4096))
            const settings = preview.shell.settings
            settings.customScanRules = [{ id: "6f1c1a52-0c1b-4b8e-9a57-8f5a2f1d2c33",
                                          path: preview.home + "/Projects/old-builds",
                                          minAgeDays: 0, enabled: true }]
            compare(settings.customScanRules.length, 1)
            rootView.navigator.selection = "history"

            tryVerify(() => part("onboardingComplete.access") !== null)
            compare(findChild(part("onboardingComplete.access"), "summaryRow.value").text, "可读取")
            press("onboardingComplete.start")
            tryVerify(() => !sheet.opened)
            verify(model.completed)
            verify(!model.isPresented)
            compare(rootView.navigator.selection, "overview")

            const scan = preview.shell.scanController
            tryVerify(() => !scan.isScanning && scan.phase === ScanController.Finished, 20000)
            verify(scan.itemCount > 0)
            compare(itemsOf("custom.").length, 0)
            // The stored settings are untouched; a scan with them runs the folder rule.
            compare(settings.customScanRules.length, 1)
            verify(preview.scanNow())
            compare(itemsOf("custom.").length, 1)
        }

        function test_5_guideStaysClosedAndTheCardFollowsAccess() {
            verify(!sheet.opened)
            verify(!rootView.page.item.showsPermissionCard, "access granted: no card")
            preview.accessState = "denied"
            model.recheck()
            tryVerify(() => rootView.page.item.showsPermissionCard)
            const card = findChild(rootView.page.item, "permissionGuideCard")
            verify(card)
            verify(!findChild(card, "permissionGuideCard.open").visible)
            mouseClick(findChild(card, "permissionGuideCard.dismiss"))
            verify(model.permissionCardDismissed)
            tryVerify(() => !rootView.page.item.showsPermissionCard)
        }
    }
}
