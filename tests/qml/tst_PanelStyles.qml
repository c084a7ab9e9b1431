import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The panel's metric layouts over fixture readings: what each style shows in every skin,
// switching the style from the panel-style page, the skinned panels' figures and scan
// button, and the VPN row's reset.
TestCase {
    id: testCase
    name: "PanelStyles"
    when: windowShown
    width: 900
    height: 900

    Component {
        id: hostComponent
        Item {
            id: host
            width: testCase.width
            height: testCase.height
            property alias preview: preview
            property alias readings: readings
            property alias metrics: metrics
            property alias page: page

            ShellPreview { id: preview }
            PanelMonitorSample {
                id: readings
                Component.onCompleted: fill()
            }
            // The panel's presenter, whose style picks the metric part as the standard
            // panel does.
            MenuBarPanelModel {
                id: panelModel
                settings: preview.shell.settings
                monitor: readings.monitor
                scanModel: preview.shell.scanController
            }
            Loader {
                id: metrics
                width: 340
                sourceComponent: ({ cards: cardsPart, ring: ringPart, list: listPart,
                                    compact: compactPart })[panelModel.panelStyle] ?? null
            }
            Component {
                id: cardsPart
                PanelCardsMetrics {
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
            }
            Component {
                id: ringPart
                PanelRingMetrics {
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
            }
            Component {
                id: listPart
                PanelListMetrics {
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
            }
            Component {
                id: compactPart
                PanelCompactMetrics {
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
            }
            MenuBarPanelSettingsView {
                id: page
                x: 360
                width: 540
                height: parent.height
                settings: preview.shell.settings
            }
        }
    }

    Component {
        id: skinnedComponent
        Item {
            width: 360
            height: 900
            property alias preview: preview
            property alias readings: readings
            property alias cyberpunk: cyberpunk
            property alias eva: eva
            ShellPreview { id: preview }
            PanelMonitorSample {
                id: readings
                Component.onCompleted: fill()
            }
            SkinnedPanel {
                id: cyberpunk
                width: 340
                look: SkinnedPanelLooks.look(SkinStyle.NeonPanel)
                monitor: readings.monitor
                settings: preview.shell.settings
                scanModel: preview.shell.scanController
            }
            SkinnedPanel {
                id: eva
                y: 900
                width: 340
                look: SkinnedPanelLooks.look(SkinStyle.SyncTerminalPanel)
                monitor: readings.monitor
                settings: preview.shell.settings
                scanModel: preview.shell.scanController
            }
        }
    }

    Component {
        id: noTemperatureComponent
        Item {
            width: 360
            height: 900
            property alias eva: eva
            ShellPreview { id: preview }
            PanelMonitorSample {
                id: readings
                temperature: -1
                Component.onCompleted: fill()
            }
            SkinnedPanel {
                id: eva
                width: 340
                look: SkinnedPanelLooks.look(SkinStyle.SyncTerminalPanel)
                monitor: readings.monitor
                settings: preview.shell.settings
                scanModel: preview.shell.scanController
            }
        }
    }

    Component {
        id: vpnComponent
        Item {
            width: 340
            height: 200
            property alias row: row
            PanelMonitorSample {
                id: readings
                Component.onCompleted: fill()
            }
            VPNStatusRow {
                id: row
                width: 340
                monitor: readings.monitor
            }
        }
    }

    // A disk with a large root reserve: df counts it as neither used nor available.
    Component {
        id: reserveComponent
        Item {
            width: 360
            height: 900
            property alias readings: readings
            property alias monitorPage: monitorPage
            ShellPreview { id: preview }
            PanelMonitorSample {
                id: readings
                storageTotal: 1000e9
                storageAvailable: 200e9
                storageFree: 840e9
                Component.onCompleted: fill()
            }
            MonitorPagePresenter {
                id: monitorPage
                monitor: readings.monitor
            }
            Column {
                PanelCardsMetrics {
                    width: 340
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
                PanelRingMetrics {
                    width: 340
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
                PanelListMetrics {
                    width: 340
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
                SkinnedPanel {
                    width: 340
                    look: SkinnedPanelLooks.look(SkinStyle.NeonPanel)
                    monitor: readings.monitor
                    settings: preview.shell.settings
                    scanModel: preview.shell.scanController
                }
            }
        }
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
    }

    function makeHost() {
        const host = createTemporaryObject(hostComponent, testCase.Window.window.contentItem)
        verify(host)
        tryVerify(() => host.metrics.item !== null)
        return host
    }

    function shown(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item.visible
    }

    function text(root, name) {
        const item = findChild(root, name)
        verify(item, name)
        return item.text
    }

    function test_stylesPerSkin_data() {
        const rows = []
        for (const skin of ["classic", "cyberpunk", "eva", "precision"])
            for (const style of ["cards", "ring", "list", "compact"])
                rows.push({ tag: skin + "-" + style, skin: skin, style: style })
        return rows
    }

    function test_stylesPerSkin(data) {
        useSkin(data.skin)
        const host = makeHost()
        host.preview.shell.settings.panelStyle = data.style
        const names = { cards: "panelCardsMetrics", ring: "panelRingMetrics", list: "panelListMetrics",
                        compact: "panelCompactMetrics" }
        tryVerify(() => host.metrics.item && host.metrics.item.objectName === names[data.style])
        const layout = host.metrics.item
        verify(layout.implicitHeight > 40)
        // The fixture's idle share 0.62 reads 38 %, everywhere the CPU is written.
        const cpuName = { cards: "panelCardsMetrics.cpu", ring: "panelRingMetrics.cpu",
                          list: "panelListMetrics.cpu", compact: "panelCompactMetrics.cpu" }[data.style]
        const cpu = findChild(layout, cpuName)
        verify(cpu)
        if (data.style === "ring")
            compare(cpu.text, "38%")
        else if (data.style === "compact")
            compare(findChild(cpu, "panelCompactMetrics.chipText").text, "38%")
        else
            compare(cpu.value, "38%")
        if (data.style === "ring") {
            // Memory in 2^30 units under the console skins, the byte-count text under classic.
            const amounts = findChild(findChild(layout, "panelRingMetrics.memory"), "panelRingMetrics.amounts")
            compare(amounts.text, data.skin === "classic" ? "6.5 GB / 16 GB" : "6.5G / 16G")
        }
    }

    // The panel's disk bars and the monitor page read one figure for one disk: used is total
    // minus free blocks, over the total (16 % here, not the 80 % that total minus available
    // would give).
    function test_diskBarsMatchTheMonitorPage() {
        const host = createTemporaryObject(reserveComponent, testCase.Window.window.contentItem)
        verify(host)
        const look = SkinnedPanelLooks.look(SkinStyle.NeonPanel)
        for (const name of ["panelCardsMetrics.storage", "panelRingMetrics.storage", "panelListMetrics.storage",
                            look.name + ".disk"]) {
            const bar = findChild(host, name)
            verify(bar, name)
            fuzzyCompare(bar.fraction, 0.16, 1e-9)
        }
        tryVerify(() => Math.abs(host.monitorPage.storageFraction - 0.16) < 1e-9)
        fuzzyCompare(host.readings.monitor.storageUsedFraction, 0.16, 1e-9)
    }

    function test_modulesDecideTheParts() {
        const host = makeHost()
        const settings = host.preview.shell.settings
        settings.panelStyle = "ring"
        settings.menuBarMonitorModules = ["network"]
        tryVerify(() => host.metrics.item.objectName === "panelRingMetrics")
        const ring = host.metrics.item
        verify(!shown(ring, "panelRingMetrics.gauge"))
        verify(shown(ring, "panelRingMetrics.download"))
        verify(!shown(ring, "panelRingMetrics.networkDivider"))
        settings.menuBarMonitorModules = ["network", "power"]
        verify(shown(ring, "panelRingMetrics.networkDivider"))
        verify(!shown(ring, "panelRingMetrics.powerDivider"))

        settings.panelStyle = "compact"
        settings.menuBarMonitorModules = ["network"]
        tryVerify(() => host.metrics.item.objectName === "panelCompactMetrics")
        verify(!shown(host.metrics.item, "panelCompactMetrics.chips"))
        verify(shown(host.metrics.item, "panelCompactMetrics.network"))
    }

    function test_settingsPageSwitchesStyles() {
        const host = makeHost()
        const settings = host.preview.shell.settings
        compare(settings.panelStyle, "cards")
        verify(findChild(host.page, "panelStyleCard.cards").selected)
        for (const style of ["ring", "list", "compact", "cards"]) {
            const card = findChild(host.page, "panelStyleCard." + style)
            verify(card, style)
            mouseClick(card)
            compare(settings.panelStyle, style)
            verify(card.selected)
            compare(findChild(card, "panelStyleCard.check").visible, true)
            tryVerify(() => host.metrics.item && host.metrics.item.objectName.toLowerCase().indexOf(style) >= 0)
        }
        // Only one card is chosen; tapping it again keeps it so.
        const chosen = ["cards", "ring", "list", "compact"].filter(s => findChild(host.page, "panelStyleCard." + s).selected)
        compare(chosen, ["cards"])
        mouseClick(findChild(host.page, "panelStyleCard.cards"))
        compare(settings.panelStyle, "cards")
    }

    function test_previewHeaderNamesTheStyle() {
        const host = makeHost()
        compare(text(findChild(host.page, "panelStyleCard.cards"), "panelStylePagePreview.kind"), "SYS.PANEL")
        compare(text(findChild(host.page, "panelStyleCard.ring"), "panelStylePagePreview.kind"), "PANEL")
    }

    // Without a sensor the temperature card has no figure and no status, but its title bar
    // still reads NOMINAL: only a reading of 80 or more raises ALERT.
    function test_evaTemperatureCardWithoutReading() {
        const host = createTemporaryObject(noTemperatureComponent, testCase.Window.window.contentItem)
        verify(host)
        const card = findChild(host.eva, "evaPanel.temperature")
        compare(findChild(card, "evaMetricCard.value").text, "-----")
        compare(findChild(card, "evaMetricCard.note").text, "—")
        compare(findChild(card, "evaMetricCard.state").text, "NOMINAL")
    }

    // The skinned panels' text buttons are plain: hovering changes nothing in their look.
    function test_skinnedLinksKeepTheirLookWhileHovered() {
        const host = createTemporaryObject(skinnedComponent, testCase.Window.window.contentItem)
        verify(host)
        // The second panel of that host lies below the window; this one stands beside it.
        const evaHost = createTemporaryObject(noTemperatureComponent, testCase.Window.window.contentItem, { x: 420 })
        verify(evaHost)
        for (const name of ["cyberpunkPanel.details", "cyberpunkPanel.vpnReset", "evaPanel.details", "evaPanel.vpnReset"]) {
            const link = findChild(name.startsWith("eva") ? evaHost.eva : host.cyberpunk, name)
            verify(link && link.visible, name + " is shown")
            mouseMove(link, link.width / 2, link.height / 2)
            tryVerify(() => link.hovered, 2000, name + " is hovered")
            verify(!link.contentItem.font.underline, name + " is underlined")
        }
    }

    function test_vpnRowResetsTotals() {
        const host = createTemporaryObject(vpnComponent, testCase.Window.window.contentItem)
        verify(host)
        const row = host.row
        compare(text(row, "vpnStatusRow.status"), "已连接")
        compare(text(row, "vpnStatusRow.interfaces"), "· wg0")
        verify(shown(row, "vpnStatusRow.table"))
        compare(text(row, "vpnStatusRow.received"), "3.45 GB")
        mouseClick(findChild(row, "vpnStatusRow.reset"))
        compare(text(row, "vpnStatusRow.received"), "0 KB")
        verify(shown(row, "vpnStatusRow.startedAt"))
    }

    function test_skinnedPanels() {
        const host = createTemporaryObject(skinnedComponent, testCase.Window.window.contentItem)
        verify(host)
        const cyber = host.cyberpunk
        compare(findChild(findChild(cyber, "cyberpunkPanel.cpu"), "cyberpunkMetricCard.value").text, "38%")
        compare(findChild(findChild(cyber, "cyberpunkPanel.cpu"), "cyberpunkMetricCard.bar").lit, 10)
        compare(findChild(findChild(cyber, "cyberpunkPanel.memory"), "cyberpunkMetricCard.value").text, "6.5G")
        compare(findChild(findChild(cyber, "cyberpunkPanel.memory"), "cyberpunkMetricCard.bar").lit, 16)
        compare(text(cyber, "cyberpunkPanel.vpnState"), "LINKED")
        compare(text(cyber, "cyberpunkPanel.scanStatus"), "STANDBY")
        compare(text(cyber, "cyberpunkPanel.scanTitle"), "开始扫描")

        const eva = host.eva
        compare(findChild(findChild(eva, "evaPanel.cpu"), "evaMetricCard.value").text, "038.0")
        compare(findChild(findChild(eva, "evaPanel.memory"), "evaMetricCard.value").text, "006.50")
        compare(findChild(findChild(eva, "evaPanel.temperature"), "evaMetricCard.state").text, "NOMINAL")
        compare(text(eva, "evaPanel.headerNote"), "SYNC 62.0%")
        compare(text(eva, "evaPanel.headerLine"), "PATTERN: GREEN")
        compare(text(eva, "evaPanel.scanStatus"), "待命")

        // The scan button starts a quick scan and, while it runs, cancels it.
        const scan = host.preview.shell.scanController
        host.preview.holdsScans = true
        mouseClick(findChild(cyber, "cyberpunkPanel.scan"))
        tryVerify(() => scan.isScanning, 5000)
        compare(text(cyber, "cyberpunkPanel.scanTitle"), "取消扫描")
        compare(text(eva, "evaPanel.scanTitle"), "取消扫描")
        mouseClick(findChild(cyber, "cyberpunkPanel.scan"))
        tryVerify(() => !scan.isScanning, 10000)
        compare(text(cyber, "cyberpunkPanel.scanTitle"), "开始扫描")
        verify(text(cyber, "cyberpunkPanel.scanStatus").indexOf(" ITEMS · ") > 0)
    }
}
