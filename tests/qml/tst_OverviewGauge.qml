import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "OverviewGauge"
    when: windowShown
    width: 400
    height: 400

    OverviewTheme {
        id: overviewTheme
        skin: "eva"
        colorScheme: "dark"
    }

    Component {
        id: gaugeComponent
        OverviewGauge {
            width: 220
            height: 220
            theme: overviewTheme
            subtitle: "可清理"
            title: "10.2 GB"
        }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function cleanup() {
        overviewTheme.skin = "eva"
    }

    function test_countLineAndAccessibility() {
        const gauge = createTemporaryObject(gaugeComponent, host())
        compare(gauge.Accessible.name, "可清理 10.2 GB")
        compare(gauge.Accessible.description, "")
        verify(!findChild(gauge, "gaugeCount").visible)

        gauge.count = 1284
        const expected = Texts.f("%lld 项", [1284])
        compare(findChild(gauge, "gaugeCount").text, expected)
        verify(findChild(gauge, "gaugeCount").visible)
        compare(gauge.Accessible.description, expected)
        gauge.count = 0
        verify(findChild(gauge, "gaugeCount").visible) // zero is a count too
    }

    function test_onlyTheGaugeSpeaksToAssistiveTools() {
        const gauge = createTemporaryObject(gaugeComponent, host(), { count: 3 })
        verify(!gauge.Accessible.ignored)
        for (const name of ["gaugeSubtitle", "gaugeTitle", "gaugeCount", "overviewGaugeDial"])
            verify(findChild(gauge, name).Accessible.ignored, name)
    }

    function test_dialFollowsTheGauge() {
        const gauge = createTemporaryObject(gaugeComponent, host(), {
            totals: [{ category: "cache", bytes: 10 }], totalBytes: 40 })
        const dial = findChild(gauge, "overviewGaugeDial")
        compare(dial.totals.length, 1)
        compare(dial.totalBytes, 40)
        compare(dial.progress, undefined)
        // The disc and rings reach 8 beyond the frame.
        compare(dial.width, 236)
        gauge.progress = 0.25
        compare(dial.progress, 0.25)
    }

    function test_steamTextsAreDarkOnBrass() {
        overviewTheme.skin = "steam"
        const gauge = createTemporaryObject(gaugeComponent, host(), { count: 3 })
        compare(String(findChild(gauge, "gaugeTitle").color), String(Qt.rgba(0.22, 0.17, 0.11, 1)))
        compare(String(findChild(gauge, "gaugeSubtitle").color), String(Qt.rgba(0, 0, 0, 0.65)))
        compare(String(findChild(gauge, "gaugeCount").color), String(Qt.rgba(0, 0, 0, 0.65)))
        overviewTheme.skin = "resonance"
        compare(String(findChild(gauge, "gaugeTitle").color), String(overviewTheme.primaryText))
        compare(String(findChild(gauge, "gaugeSubtitle").color), String(overviewTheme.secondaryText))
        compare(findChild(gauge, "gaugeTitle").font.family, Fonts.mono)
        overviewTheme.skin = "classic"
        compare(findChild(gauge, "gaugeTitle").font.family, Fonts.rounded)
    }

    function test_longTitleShrinksBeforeTruncating() {
        const gauge = createTemporaryObject(gaugeComponent, host(), { title: "1,234,567,890,123 GB" })
        const title = findChild(gauge, "gaugeTitle")
        compare(title.width, 220 - 64)
        verify(title.fontInfo.pixelSize < 23)
        verify(title.fontInfo.pixelSize >= 16)
    }
}
