import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The extensions page over a fixture listing: the loading card, the groups and rows, folding
// a group, opening an extension's details, a search that opens its matches, a switch that
// reaches the tool and shows in the listing after it, and the empty card with its reason.
TestCase {
    id: testCase
    name: "ExtensionsPage"
    when: windowShown
    width: 880
    height: 1400

    Component {
        id: pageComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias page: page
            property alias preview: preview
            property string state: "live"

            ExtensionsPreview {
                id: preview
                state: host.state
            }
            ExtensionsView {
                id: page
                anchors.fill: parent
                pageModel: preview.model
                scansOnAppear: host.state === "live"
            }
        }
    }

    function makePage(state) {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem, {state: state})
        verify(host)
        waitForRendering(host.page)
        return host
    }

    function test_listFoldExpandSearchAndSwitch() {
        const host = makePage("live")
        const presenter = host.page.presenter
        tryCompare(presenter, "listState", "list")
        verify(findChild(host.page, "extensionsView.list").visible)
        verify(!findChild(host.page, "extensionsView.loading").visible)
        compare(presenter.countText, "9 个扩展 · 6 个已启用")

        // The switch asks the tool; the listing after it shows the new state.
        const widget = findChild(host.page, "extensionRow.org.nimbus.notes.widget")
        compare(findChild(widget, "extensionRow.state").text, "已停用")
        waitForRendering(host.page)
        mouseClick(findChild(widget, "extensionRow.switch"))
        tryCompare(host.preview, "switches", ["use org.nimbus.notes.widget"])
        tryCompare(findChild(findChild(host.page, "extensionRow.org.nimbus.notes.widget"), "extensionRow.state"),
                   "text", "已启用")
        compare(presenter.countText, "9 个扩展 · 7 个已启用")

        // Folding a group hides its rows.
        const quickLook = findChild(host.page, "extensionGroup.quickLook")
        verify(quickLook)
        mouseClick(findChild(quickLook, "extensionGroup.header"))
        tryVerify(() => !findChild(host.page, "extensionRow.io.pixelforge.preview"))
        mouseClick(findChild(findChild(host.page, "extensionGroup.quickLook"), "extensionGroup.header"))
        tryVerify(() => findChild(host.page, "extensionRow.io.pixelforge.preview") !== null)

        // Opening an extension shows its details.
        const share = findChild(host.page, "extensionRow.org.nimbus.notes.share")
        verify(!findChild(share, "extensionRow.details").visible)
        mouseClick(findChild(share, "extensionRow.expand"))
        tryVerify(() => findChild(findChild(host.page, "extensionRow.org.nimbus.notes.share"), "extensionRow.details").visible)

        // A search opens its matches and counts them.
        presenter.query = "forge"
        tryCompare(findChild(host.page, "extensionsView.matchCounter"), "text", "2/9")
        verify(findChild(findChild(host.page, "extensionRow.io.pixelforge.thumbnail"), "extensionRow.details").visible)
        verify(!findChild(host.page, "extensionRow.org.nimbus.notes.share"))
        const clear = findChild(host.page, "extensionsView.clearSearch")
        tryVerify(() => clear.width > 0 && clear.visible)
        waitForRendering(host.page)
        mouseClick(clear)
        compare(presenter.query, "")
    }

    function test_noMatch() {
        const host = makePage("list")
        host.page.presenter.query = "zzz"
        tryVerify(() => findChild(host.page, "extensionsView.noMatch").visible)
        mouseClick(findChild(host.page, "extensionsView.noMatchClear"))
        compare(host.page.presenter.query, "")
        verify(!findChild(host.page, "extensionsView.noMatch").visible)
    }

    function test_emptyStates_data() {
        return [
            {tag: "missing", state: "missing", reason: true},
            {tag: "empty", state: "empty", reason: false},
            {tag: "loading", state: "loading", reason: false},
        ]
    }

    function test_emptyStates(data) {
        const host = makePage(data.state)
        const loading = data.state === "loading"
        compare(findChild(host.page, "extensionsView.loading").visible, loading)
        compare(findChild(host.page, "extensionsView.empty").visible, !loading)
        compare(findChild(host.page, "extensionsView.emptyReason").visible, data.reason)
        // The empty card says that nothing was found; no note repeats it below.
        compare(findChild(host.page, "extensionsView.note").visible, false)
        if (data.reason)
            verify(findChild(host.page, "extensionsView.emptyReason").text.indexOf("/usr/bin/pluginkit") >= 0)
    }
}
