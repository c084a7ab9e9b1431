import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The updates page: nothing starts when it is shown; a check over a fixture /Applications runs
// to its result with the App Store card; a result with updates lists them, with a download
// button only where the feed gave a web address, and names the feed it could not read.
KeysTestCase {
    id: testCase
    name: "UpdatesPage"
    when: windowShown
    width: 880
    height: 900

    Component {
        id: pageComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias page: page
            property string state: "live"

            UpdatesPreview {
                id: preview
                state: host.state
            }
            UpdatesView {
                id: page
                anchors.fill: parent
                pageModel: preview.model
            }
        }
    }

    function makePage(state) {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem, {state: state})
        verify(host)
        waitForRendering(host.page)
        return host
    }

    function test_checkOnRequest() {
        const host = makePage("live")
        const status = findChild(host.page, "updatesView.status")
        const button = findChild(host.page, "updatesView.checkButton")
        compare(status.text, "尚未检查")
        verify(button.enabled)
        verify(!findChild(host.page, "updatesView.appStore").visible)
        verify(!findChild(host.page, "updatesView.list").visible)

        mouseClick(button)
        tryCompare(status, "text", "没有发现可更新的应用（appcast 与 Flatpak）。")
        verify(button.enabled)
        verify(!findChild(host.page, "updatesView.progress").visible)
        verify(findChild(host.page, "updatesView.appStore").visible)
        compare(findChild(host.page, "updatesView.appStoreLine").text, "其中 1 个 App Store 应用")
        verify(!findChild(host.page, "updatesView.list").visible)
    }

    function test_checking() {
        const host = makePage("checking")
        compare(findChild(host.page, "updatesView.status").text, "正在检查 12 个应用…")
        verify(findChild(host.page, "updatesView.progress").visible)
        verify(!findChild(host.page, "updatesView.checkButton").enabled)
    }

    function test_found() {
        const host = makePage("found")
        verify(findChild(host.page, "updatesView.list").visible)
        compare(findChild(host.page, "updatesView.status").text, "发现 4 个可更新应用。")
        const forge = findChild(host.page, "updateRow.Pixel Forge")
        verify(forge)
        compare(findChild(forge, "updateRow.versions").text, "2.0 → 2.1 (214)")
        verify(!findChild(forge, "updateRow.download").visible)
        verify(findChild(findChild(host.page, "updateRow.Quill"), "updateRow.download").visible)
        compare(findChild(host.page, "updatesView.unreadable").text, "无法读取 1 个应用的更新源：Tempo")
        // A Flatpak app: the software centre where one is installed, else its update command.
        const scribe = findChild(host.page, "updateRow.Scribe")
        verify(scribe)
        verify(!findChild(scribe, "updateRow.download").visible)
        const command = findChild(scribe, "updateRow.command")
        verify(command.visible !== findChild(scribe, "updateRow.softwareCentre").visible)
        if (command.visible)
            compare(command.text, "flatpak update --user org.example.Scribe")
    }

    // The Flatpak row's command is reached by Tab: its copy button (or the software centre's
    // button where one is installed) takes the focus and Space presses it.
    function test_flatpakRowByKeys() {
        const host = makePage("found")
        const scribe = findChild(host.page, "updateRow.Scribe")
        const copy = findChild(scribe, "updateRow.copyCommand")
        const centre = findChild(scribe, "updateRow.softwareCentre")
        verify(copy.visible !== centre.visible, "one way to update the Flatpak app")
        compare(copy.visible, findChild(scribe, "updateRow.command").visible)
        const button = copy.visible ? copy : centre
        verify(button.activeFocusOnTab && button.enabled)
        if (!copy.visible)
            return
        button.forceActiveFocus(Qt.TabFocusReason)
        compare(copy.text, "复制命令")
        pressOn(button, Qt.Key_Space)
        compare(copy.text, "已复制")
        tryCompare(copy, "text", "复制命令", 5000)
    }
}
