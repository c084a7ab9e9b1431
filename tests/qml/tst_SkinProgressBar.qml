import QtQuick
import QtTest
import Corvane

TestCase {
    id: testCase
    name: "SkinProgressBar"
    when: windowShown
    width: 400
    height: 100

    Component {
        id: barComponent
        SkinProgressBar { width: 300 }
    }

    // TestCase itself is never shown: components go straight into the window.
    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
    }

    function cleanup() {
        useSkin("classic")
    }

    function test_litSegments_data() {
        return [
            { tag: "cyberpunk half", skin: "cyberpunk", value: 0.5, total: 1, lit: 13, count: 26 },
            { tag: "cyberpunk tiny", skin: "cyberpunk", value: 0.01, total: 1, lit: 1, count: 26 },
            { tag: "steam over full", skin: "steam", value: 7, total: 4, lit: 24, count: 24 },
            { tag: "precision negative", skin: "precision", value: -1, total: 1, lit: 0, count: 42 },
            { tag: "eva zero total", skin: "eva", value: 1, total: 0, lit: 0, count: 32 },
            { tag: "resonance not a number", skin: "resonance", value: NaN, total: 1, lit: 0, count: 40 },
        ]
    }

    function test_litSegments(data) {
        useSkin(data.skin)
        const bar = createTemporaryObject(barComponent, host(), { value: data.value, total: data.total })
        verify(bar.segmented)
        compare(bar.litSegments, data.lit)
        compare(Skin.style.progressSegments, data.count)
    }

    function test_heightsPerSkin_data() {
        return [
            { tag: "cyberpunk", skin: "cyberpunk", height: 4 },
            { tag: "precision", skin: "precision", height: 3 },
            { tag: "steam", skin: "steam", height: 6 },
            { tag: "resonance", skin: "resonance", height: 3 },
        ]
    }

    function test_heightsPerSkin(data) {
        useSkin(data.skin)
        const bar = createTemporaryObject(barComponent, host(), { value: 0.3 })
        compare(bar.implicitHeight, data.height)
    }

    function test_classicIsContinuousUnlessForced() {
        const bar = createTemporaryObject(barComponent, host(), { value: 0.4, tone: "warning" })
        verify(!bar.segmented)
        bar.forceSegmented = true
        verify(bar.segmented)
        compare(bar.implicitHeight, 5)
        compare(bar.litSegments, 13) // 0.4 × 32 rounded up
    }

    function test_colours() {
        useSkin("eva")
        const bar = createTemporaryObject(barComponent, host(), { value: 0.4 })
        compare(bar.fillColor, Skin.palette.accent)
        bar.tone = "warning"
        compare(bar.fillColor, Qt.rgba(1.0, 0.2, 0.12, 1))
        bar.tint = "green"
        compare(bar.fillColor, Qt.color("green")) // a tint wins over both tones
    }
}
