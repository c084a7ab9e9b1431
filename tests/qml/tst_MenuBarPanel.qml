import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The drop-down panel in its own window over a preview shell with the junk fixture home:
// opening and closing, a quick scan started, followed and cancelled from the panel, and the
// header and sections following the style and skin settings.
KeysTestCase {
    id: testCase
    name: "MenuBarPanel"
    when: windowShown

    Component {
        id: previewComponent
        ShellPreview {
            content: "junk"
        }
    }

    SignalSpy {
        id: finishedSpy
        signalName: "scanFinished"
    }

    function openPanel() {
        const preview = createTemporaryObject(previewComponent, testCase)
        verify(preview !== null)
        const shell = preview.shell
        compare(shell.panelWindow, null)
        shell.togglePanel()
        verify(shell.panelWindow !== null)
        tryVerify(() => shell.panelWindow.visible)
        return preview
    }

    function byName(shell, name) {
        const item = findChild(shell.panelWindow.contentItem, name)
        verify(item !== null, name)
        return item
    }

    function cleanup() {
        finishedSpy.target = null
    }

    function test_opensAndClosesByToggleAndEscape() {
        const preview = openPanel()
        const shell = preview.shell
        const window = shell.panelWindow
        const panel = byName(shell, "menuBarPanel")
        compare(window.width, 300)
        verify(window.height > 100)
        verify(window.height <= panel.maxHeight)

        // A second toggle closes it.
        shell.togglePanel()
        tryVerify(() => shell.panelWindow === null)

        // Escape closes it too (after the guard against a reopening click has passed).
        wait(350)
        shell.togglePanel()
        verify(shell.panelWindow !== null)
        pressOn(shell.panelWindow, Qt.Key_Escape)
        tryVerify(() => shell.panelWindow === null)
    }

    function test_quickScanStartsAndCancels_data() {
        return [{ tag: "classic", skin: "classic" }, { tag: "steam", skin: "steam" }]
    }

    function test_quickScanStartsAndCancels(data) {
        const preview = openPanel()
        const shell = preview.shell
        shell.settings.appSkin = data.skin
        preview.holdsScans = true
        finishedSpy.target = shell.scanController
        finishedSpy.clear()

        const start = byName(shell, "menuBarPanel.start")
        tryVerify(() => start.visible)
        // Classic draws its own label in the gradient button; the other skins the scan button's title.
        if (data.skin === "classic")
            compare(byName(shell, "menuBarPanel.start.title").text, "开始扫描")
        else
            compare(start.title, "开始扫描")
        mouseClick(start)
        compare(shell.scanController.phase, ScanController.Scanning)
        const cancel = byName(shell, "menuBarPanel.cancel")
        tryVerify(() => cancel.visible)
        verify(!start.visible)
        tryVerify(() => shell.scanController.completedRules > 0, 20000)
        compare(shell.scanController.phase, ScanController.Scanning)

        if (data.skin === "classic") {
            tryVerify(() => byName(shell, "menuBarPanel.percent").text.length > 0)
        } else {
            // The log follows the scan's progress.
            mouseClick(byName(shell, "menuBarPanel.log"))
            const progressRow = byName(shell, "menuBarPanel.scanLog.PROGRESS")
            const total = shell.scanController.totalRules
            tryVerify(() => findChild(progressRow, "value").text.endsWith("/" + total))
            // The button toggles the log closed again.
            mouseClick(byName(shell, "menuBarPanel.log"))
            tryVerify(() => !progressRow.visible)
        }

        mouseClick(cancel)
        finishedSpy.wait(20000)
        compare(shell.scanController.phase, ScanController.Finished)
        verify(shell.scanController.lastScanCancelled)
        tryVerify(() => start.visible)
        verify(!cancel.visible)
        // Pressing cancel again with no scan does nothing.
        byName(shell, "menuBarPanel").model.cancelScan()
        compare(shell.scanController.phase, ScanController.Finished)
        preview.holdsScans = false
    }

    function test_headerAndSectionsFollowStyleAndSkin() {
        const preview = openPanel()
        const shell = preview.shell
        const settings = shell.settings
        settings.menuBarMonitorModules = ["cpu", "vpn", "trends"]

        settings.appSkin = "industrial"
        settings.panelStyle = "cards"
        const tag = byName(shell, "menuBarPanel.header.tag")
        tryCompare(tag, "text", "SYS.PANEL")
        settings.panelStyle = "ring"
        tryCompare(tag, "text", "PANEL")
        const metrics = byName(shell, "menuBarPanel.metrics")
        compare(metrics.item.objectName, "panelRingMetrics")
        settings.panelStyle = "compact"
        compare(metrics.item.objectName, "panelCompactMetrics")
        settings.panelStyle = "list"
        compare(metrics.item.objectName, "panelListMetrics")

        // Cards under cyberpunk or eva replaces the standard panel by the skin's own.
        const skinned = byName(shell, "menuBarPanel.skinned")
        const standard = byName(shell, "menuBarPanel.standard")
        verify(!skinned.item)
        settings.appSkin = "cyberpunk"
        settings.panelStyle = "cards"
        compare(skinned.item.objectName, "cyberpunkPanel")
        verify(!standard.visible)
        settings.appSkin = "eva"
        compare(skinned.item.objectName, "evaPanel")
        verify(!standard.visible)
        settings.panelStyle = "list"
        verify(!skinned.item)
        verify(standard.visible)
        settings.appSkin = "industrial"
        settings.panelStyle = "cards"
        verify(!skinned.item)
        compare(metrics.item.objectName, "panelCardsMetrics")

        // Only vpn: no metric section.
        settings.menuBarMonitorModules = ["vpn"]
        verify(!metrics.item)
        verify(!metrics.visible)
        compare(byName(shell, "menuBarPanel.vpn").item.objectName, "vpnStatusRow")

        // Classic: the sparkles header with the sampling status.
        settings.appSkin = "classic"
        const status = byName(shell, "menuBarPanel.header.status")
        tryVerify(() => status.visible)
        verify(status.text === "采样中…" || status.text === "实时监控")
    }
}
