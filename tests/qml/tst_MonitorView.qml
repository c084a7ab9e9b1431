import QtQuick
import QtQuick.Window
import QtTest
import Corvane
import CorvaneTestKit

// The system status page over a fixture machine: the cards show the fixture's readings,
// detail samples are asked for only while the view's window is on screen, the trend chart
// draws again only when something changed, and the card switches edit the panel setting.
TestCase {
    id: testCase
    name: "MonitorView"
    when: windowShown
    width: 1000
    height: 800

    Component {
        id: pageComponent
        Item {
            width: testCase.width
            height: testCase.height
            property alias view: view
            property alias preview: preview

            MonitorPreview { id: preview }
            MonitorView {
                id: view
                anchors.fill: parent
                monitor: preview.monitor
                settings: preview.settings
            }
        }
    }

    Component {
        id: hiddenComponent
        Window {
            width: 400
            height: 600
            visible: false
            property alias modulesView: modulesView
            property alias preview: preview

            MonitorPreview { id: preview }
            MonitorModulesView {
                id: modulesView
                width: 380
                monitor: preview.monitor
                modules: ["cpu", "processes", "systemInfo"]
                compact: true
            }
        }
    }

    function makePage() {
        const host = createTemporaryObject(pageComponent, testCase.Window.window.contentItem)
        verify(host)
        host.preview.fill(5)
        return host
    }

    // An item's paint count once its window has drawn all that was asked of it: what is posted
    // is handled, then frames are drawn until one paints nothing new.
    function paintsOnceSettled(item) {
        for (let i = 0; i < 20; ++i) {
            const before = item.paintCount
            wait(0)
            item.Window.window.update()
            verify(waitForRendering(item), "a frame is drawn")
            if (item.paintCount === before)
                return before
        }
        fail("the item paints in every frame")
    }

    function textOf(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item.text
    }

    function test_cardsShowTheReadings() {
        const host = makePage()
        const presenter = host.view.presenter
        verify(host.preview.monitor.isSampling) // the page started it
        tryCompare(presenter, "cpuStatus", "LIVE")
        tryCompare(findChild(findChild(host.view, "monitorView.cpuLoad"), "monitorStatBlock.value"), "text",
                   presenter.cpuLoadText)
        verify(/^\d+%$/.test(presenter.cpuLoadText), presenter.cpuLoadText)
        compare(presenter.storageAvailableText, "123.4 GB")
        compare(presenter.storageStatus, "NOMINAL")
        compare(presenter.memoryAvailableText, "6 GB")
        compare(presenter.networkStatus, "LIVE")
        verify(presenter.downloadText.endsWith("/s"))
        // The fixture machine has no power reading: shown as missing, not as zero.
        compare(findChild(findChild(host.view, "monitorView.power"), "monitorStatBlock.value").text, "—")
        compare(textOf(host.view, "monitorView.powerSource"), "当前机型不支持读取")
        compare(presenter.powerStatus, "N/A")
        const off = findChild(host.view, "monitorView.vpnOffline")
        verify(off.visible)
        // The seven extra modules, each with its card.
        for (const module of ["trends", "memoryDetails", "processes", "diskActivity", "battery", "networkDetails",
                              "systemInfo"])
            verify(findChild(host.view, "monitor.module." + module), module)
    }

    function test_detailsOnlyWhileTheWindowIsVisible() {
        const window = createTemporaryObject(hiddenComponent, testCase)
        verify(window)
        const preview = window.preview
        preview.fill(3)
        wait(200)
        compare(window.modulesView.presenter.windowVisible, false)
        compare(preview.requestedModules.length, 0)
        compare(preview.detailSamples, 0)

        window.show()
        tryCompare(window.modulesView.presenter, "windowVisible", true)
        compare(preview.requestedModules, ["cpu", "processes", "systemInfo"])
        tryVerify(() => preview.detailSamples === 1)
        tryVerify(() => findChild(window.modulesView, "monitor.module.systemInfo") !== null)

        window.hide()
        tryCompare(window.modulesView.presenter, "windowVisible", false)
        compare(preview.requestedModules.length, 0)
        preview.fill(5) // steps go on; no detail sample without a visible consumer
        wait(200)
        compare(preview.detailSamples, 1)

        window.show()
        tryCompare(window.modulesView.presenter, "windowVisible", true)
        tryVerify(() => preview.detailSamples === 2)
        window.modulesView.destroy()
        tryVerify(() => preview.requestedModules.length === 0)
    }

    function test_pageRegistersItsModulesAndLetsGo() {
        const host = makePage()
        tryVerify(() => host.preview.requestedModules.length === 7)
        tryVerify(() => host.preview.detailSamples >= 1)
        const preview = host.preview
        host.view.destroy()
        tryVerify(() => preview.requestedModules.length === 0)
    }

    function test_chartRepaintsOnlyOnChange() {
        const host = makePage()
        const chart = findChild(host.view, "monitorTrend.chart")
        verify(chart)
        tryVerify(() => chart.paintCount > 0)
        const painted = paintsOnceSettled(chart)
        // The presenter publishes everything again (shown anew) with the same history.
        const presenter = findChild(host.view, "monitorView.modules").presenter
        presenter.windowVisible = false
        presenter.windowVisible = true
        compare(paintsOnceSettled(chart), painted)

        host.preview.fill(1)
        tryVerify(() => chart.paintCount > painted)

        const legend = findChild(host.view, "monitorTrend.legend")
        verify(!legend.visible)
        const before = chart.paintCount
        presenter.trend = "network"
        verify(legend.visible)
        tryVerify(() => chart.paintCount > before)
        presenter.trend = "memory"
        verify(!legend.visible)
    }

    function test_cardSwitchEditsThePanelSetting() {
        const host = makePage()
        const settings = host.preview.settings
        settings.menuBarMonitorModules = ["storage"]
        const toggle = findChild(host.view, "monitor.toggle.cpu")
        verify(toggle)
        verify(!toggle.checked)
        toggle.toggle()
        toggle.toggled()
        compare(settings.menuBarMonitorModules.length, 2)
        verify(settings.menuBarMonitorModules.indexOf("cpu") >= 0)
        verify(toggle.checked)
        // A change made elsewhere shows at once.
        settings.menuBarMonitorModules = []
        verify(!toggle.checked)
        verify(!findChild(host.view, "monitor.toggle.storage").checked)
        const moduleToggle = findChild(host.view, "monitor.toggle.processes")
        verify(moduleToggle) // the extra modules carry the switch too
    }

    function test_processNamesArePlainText() {
        const host = makePage()
        tryVerify(() => host.preview.detailSamples >= 1)
        const card = findChild(host.view, "monitor.module.processes")
        tryVerify(() => findChild(card, "monitorProcesses.name") !== null)
        const name = findChild(card, "monitorProcesses.name")
        compare(name.textFormat, Text.PlainText)
    }

    // The way to the system monitor is a link in the card's running text, so it reads at the
    // size of the process names around it: 12 on the page, 11 in the panels' compact cards.
    function test_systemMonitorLinkReadsAtTheCardBodySize() {
        const host = makePage()
        const pageCard = findChild(host.view, "monitor.module.processes")
        verify(pageCard)
        const panel = createTemporaryObject(hiddenComponent, testCase)
        verify(panel)
        const panelCard = findChild(panel.modulesView, "monitor.module.processes")
        verify(panelCard)
        verify(panelCard.bodySize < pageCard.bodySize)
        for (const card of [pageCard, panelCard]) {
            tryVerify(() => findChild(card, "monitorProcesses.openSystemMonitor") !== null)
            const link = findChild(card, "monitorProcesses.openSystemMonitor")
            compare(link.contentItem.font.pixelSize, card.bodySize)
        }
    }

    // Two cards of a row stand as tall as the taller one; each keeps its symbol and title at
    // its top, so the headers of a row line up whatever their bodies hold.
    function test_cardsOfARowKeepTheirHeadersAtTheTop() {
        const host = makePage()
        tryCompare(host.view.presenter, "cpuStatus", "LIVE")
        for (const [left, right] of [["storage", "memory"], ["cpu", "network"], ["power", "vpn"]]) {
            const cellOf = module => findChild(host.view, "monitorView.card." + module)
            // The grid builds its cards as they come into view.
            tryVerify(() => [left, right].every(module => cellOf(module) !== null
                                                && findChild(cellOf(module), "metricCard.header") !== null),
                      5000, left + " and " + right)
            const cells = [left, right].map(cellOf)
            const headers = cells.map(cell => findChild(cell, "metricCard.header"))
            tryVerify(() => headers[0].height > 0 && headers[1].height > 0)
            const tops = headers.map(header => header.mapToItem(host.view, 0, 0).y)
            compare(tops[1], tops[0], right + "'s header beside " + left + "'s")
            // The cells share the row's height, so at least one card has room to spare.
            compare(cells[1].height, cells[0].height)
        }
        // Under the fixture the CPU card holds more than the network card beside it.
        verify(findChild(host.view, "monitorView.card.network").implicitHeight
               < findChild(host.view, "monitorView.card.cpu").implicitHeight, "the row has a shorter card")
    }
}
