import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "OverviewButtons"
    when: windowShown
    width: 500
    height: 300

    OverviewTheme {
        id: overviewTheme
        skin: "classic"
        colorScheme: "light"
    }

    Component {
        id: primaryComponent
        OverviewPrimaryButton { x: 40; y: 40; theme: overviewTheme; text: "开始扫描" }
    }
    Component {
        id: secondaryComponent
        OverviewSecondaryButton { x: 40; y: 40; theme: overviewTheme; text: "查看结果" }
    }
    Component {
        id: historyComponent
        OverviewHistoryButton { x: 40; y: 40; theme: overviewTheme; text: "清理历史" }
    }
    Component {
        id: panelComponent
        OverviewPanel { width: 300; height: 140; theme: overviewTheme; contentItem: Item {} }
    }

    SignalSpy {
        id: clicks
        signalName: "clicked"
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function cleanup() {
        overviewTheme.skin = "classic"
        testCase.Window.window.Skin.reduceMotion = false
        clicks.clear()
        mouseMove(host(), 490, 290)
    }

    function test_primaryOpacity_data() {
        return [
            { tag: "enabled", enabled: true, down: false, opacity: 1 },
            { tag: "pressed", enabled: true, down: true, opacity: 0.75 },
            { tag: "disabled", enabled: false, down: false, opacity: 0.45 },
            { tag: "disabled and pressed", enabled: false, down: true, opacity: 0.45 },
        ]
    }

    function test_primaryOpacity(data) {
        overviewTheme.skin = "steam"
        const button = createTemporaryObject(primaryComponent, host(), { enabled: data.enabled, down: data.down })
        fuzzyCompare(button.opacity, data.opacity, 1e-6)
    }

    function test_primaryLabelColour_data() {
        return [
            { tag: "classic", skin: "classic", white: true },
            { tag: "precision", skin: "precision", white: true },
            { tag: "eva", skin: "eva", white: false },
        ]
    }

    function test_primaryLabelColour(data) {
        overviewTheme.skin = data.skin
        const button = createTemporaryObject(primaryComponent, host())
        compare(button.foreground, data.white ? Qt.rgba(1, 1, 1, 1) : Qt.rgba(0, 0, 0, 0.85))
        compare(button.font.family, data.skin === "eva" ? Fonts.mono : Fonts.sans)
    }

    function test_cutCornersMissClicks_data() {
        return [
            // The chamfer cuts the top-left and bottom-right corners, the cyberpunk button only
            // the bottom-right one.
            { tag: "resonance primary", skin: "resonance", component: primaryComponent, corner: "topLeft", hit: false },
            { tag: "resonance history", skin: "resonance", component: historyComponent, corner: "bottomRight", hit: false },
            { tag: "cyberpunk history bottom right", skin: "cyberpunk", component: historyComponent, corner: "bottomRight", hit: false },
            { tag: "cyberpunk history top left", skin: "cyberpunk", component: historyComponent, corner: "topLeft", hit: true },
            { tag: "eva primary", skin: "eva", component: primaryComponent, corner: "topLeft", hit: true },
        ]
    }

    function test_cutCornersMissClicks(data) {
        overviewTheme.skin = data.skin
        const button = createTemporaryObject(data.component, host())
        clicks.target = button
        const x = data.corner === "topLeft" ? 1 : button.width - 1
        const y = data.corner === "topLeft" ? 1 : button.height - 1
        mouseClick(button, x, y)
        compare(clicks.count, data.hit ? 1 : 0)
        mouseClick(button)
        compare(clicks.count, data.hit ? 2 : 1)
    }

    function test_secondaryPressChangesOnlyTheFill() {
        overviewTheme.skin = "eva"
        const button = createTemporaryObject(secondaryComponent, host())
        compare(button.tint, overviewTheme.signal)
        compare(button.style.overviewSecondaryStrokeOpacity, 0.7)
        button.down = true
        fuzzyCompare(button.opacity, 1, 1e-6)
        button.enabled = false
        fuzzyCompare(button.opacity, 0.45, 1e-6)
    }

    function test_historyHover() {
        overviewTheme.skin = "resonance"
        testCase.Window.window.Skin.reduceMotion = true
        const button = createTemporaryObject(historyComponent, host())
        fuzzyCompare(button.fillOpacity, 0.07, 1e-6)
        fuzzyCompare(button.strokeOpacity, 0.35, 1e-6)
        mouseMove(button, button.width / 2, button.height / 2)
        verify(button.hovered)
        // Reduced motion: the hover colours switch at once.
        fuzzyCompare(button.fillOpacity, 0.13, 1e-6)
        fuzzyCompare(button.strokeOpacity, 0.65, 1e-6)
        mousePress(button)
        fuzzyCompare(button.fillOpacity, 0.2, 1e-6)
        mouseRelease(button)
        mouseMove(host(), 490, 290)
        fuzzyCompare(button.fillOpacity, 0.07, 1e-6)
    }

    function test_disabledHistoryButtonShowsNoEmphasis() {
        overviewTheme.skin = "classic"
        testCase.Window.window.Skin.reduceMotion = true
        const button = createTemporaryObject(historyComponent, host(), { enabled: false })
        mouseMove(button, button.width / 2, button.height / 2)
        fuzzyCompare(button.fillOpacity, 0.07, 1e-6)
        fuzzyCompare(button.strokeOpacity, 0.35, 1e-6)
        fuzzyCompare(button.opacity, 0.45, 1e-6)
        compare(button.background.shadows.length, 0) // the classic shadow goes too
        button.enabled = true
        compare(button.background.shadows.length, 1)
    }

    function test_historyHoverAnimatesWithMotion() {
        overviewTheme.skin = "steam"
        const button = createTemporaryObject(historyComponent, host())
        mouseMove(button, button.width / 2, button.height / 2)
        verify(button.hovered)
        verify(button.fillOpacity < 0.13)
        tryCompare(button, "hoverAmount", 1)
        fuzzyCompare(button.fillOpacity, 0.13, 1e-6)
    }

    function test_heroDressing_data() {
        return [
            { tag: "classic", skin: "classic", surface: false, top: false, strip: false, side: false, screws: 0, mark: false },
            { tag: "cyberpunk", skin: "cyberpunk", surface: true, top: false, strip: false, side: true, screws: 0, mark: false },
            { tag: "eva", skin: "eva", surface: true, top: true, strip: false, side: false, screws: 0, mark: true },
            { tag: "industrial", skin: "industrial", surface: true, top: false, strip: true, side: false, screws: 4, mark: false },
            { tag: "steam", skin: "steam", surface: true, top: false, strip: false, side: false, screws: 4, mark: false },
            { tag: "resonance", skin: "resonance", surface: true, top: false, strip: false, side: true, screws: 0, mark: false },
        ]
    }

    function test_heroDressing(data) {
        overviewTheme.skin = data.skin
        const panel = createTemporaryObject(panelComponent, host(), { hero: true })
        // Only what shows is built.
        const shown = name => { const item = findChild(panel, name); return item !== null && item.visible }
        const surface = findChild(panel.background, "overviewPanelSurface")
        compare(surface !== null && surface.visible, data.surface)
        compare(shown("heroTopBar"), data.top)
        compare(shown("heroHazardStrip"), data.strip)
        compare(shown("heroSideBar"), data.side)
        compare(shown("heroWatermark"), data.mark)
        const screws = findChild(panel, "heroScrews")
        compare(screws !== null ? screws.count : 0, data.screws)
        // A plain panel shows none of it.
        panel.hero = false
        compare(shown("heroTopBar"), false)
        compare(shown("heroSideBar"), false)
        compare(shown("heroWatermark"), false)
    }

    function test_panelShapeAndStroke() {
        overviewTheme.skin = "cyberpunk"
        const panel = createTemporaryObject(panelComponent, host(), { hero: true })
        const surface = findChild(panel.background, "overviewPanelSurface")
        compare(surface.shape, SkinSurface.CyberpunkPanel)
        compare(surface.cut, 18)
        compare(panel.strokeColor, Qt.rgba(1.0, 0.32, 0.41, 0.85))
        panel.hero = false
        compare(surface.cut, 6)
        compare(panel.strokeColor, overviewTheme.line)
        overviewTheme.skin = "steam"
        compare(surface.strokeWidth, 1.5)
    }
}
