import QtQuick
import QtTest
import Corvane

KeysTestCase {
    id: testCase
    name: "SkinButton"
    when: windowShown
    width: 400
    height: 200

    Component {
        id: buttonComponent
        SkinButton { text: "开始扫描" }
    }

    SignalSpy {
        id: clicks
        signalName: "clicked"
    }

    // TestCase itself is never shown: components go straight into the window.
    function host() {
        return testCase.Window.window.contentItem
    }

    function useSkin(skin) {
        testCase.Window.window.Skin.skin = skin
        compare(testCase.Skin.skin, skin)
    }

    function cleanup() {
        useSkin("classic")
        clicks.clear()
    }

    function test_looksFollowTheSkin_data() {
        return [
            { tag: "classic primary", skin: "classic", primary: true, danger: false, hPad: 12, vPad: 4, mono: false, size: 13 },
            { tag: "eva primary", skin: "eva", primary: true, danger: false, hPad: 14, vPad: 7, mono: true, size: 13 },
            { tag: "eva secondary", skin: "eva", primary: false, danger: false, hPad: 12, vPad: 5, mono: true, size: 12 },
            { tag: "classic danger", skin: "classic", primary: false, danger: true, hPad: 12, vPad: 6, mono: true, size: 12 },
            { tag: "steam danger", skin: "steam", primary: true, danger: true, hPad: 12, vPad: 6, mono: true, size: 12 },
        ]
    }

    function test_looksFollowTheSkin(data) {
        useSkin(data.skin)
        const button = createTemporaryObject(buttonComponent, host(), { primary: data.primary, danger: data.danger })
        compare(button.leftPadding, data.hPad)
        compare(button.topPadding, data.vPad)
        compare(button.font.pixelSize, data.size)
        compare(button.font.family === Fonts.mono, data.mono)
        compare(button.kind, data.danger ? "danger" : data.primary ? "primary" : "secondary")
    }

    function test_switchingSkinRestylesAButtonInPlace() {
        const button = createTemporaryObject(buttonComponent, host(), { primary: true })
        verify(button.classicLook)
        useSkin("precision")
        verify(!button.classicLook)
        compare(button.foreground, Qt.rgba(1, 1, 1, 1)) // white text on the precision accent
        useSkin("industrial")
        compare(button.foreground, Qt.rgba(0, 0, 0, 1))
    }

    function busySpinner(button) {
        const row = button.contentItem.children
        for (let i = 0; i < row.length; ++i) {
            if (row[i].objectName === "skinButton.busy")
                return row[i]
        }
        return null
    }

    function test_aBusyButtonShowsARunningSpinnerBeforeItsTitle() {
        const button = createTemporaryObject(buttonComponent, host(), { primary: true })
        const idleWidth = button.implicitWidth
        const spinner = busySpinner(button)
        verify(spinner)
        verify(!spinner.visible)
        compare(spinner.item, null)

        button.busy = true
        tryVerify(() => spinner.item !== null && spinner.item.running)
        verify(spinner.visible)
        compare(spinner.item.width, button.font.pixelSize + 2)
        // The row lays out on its next polish.
        tryVerify(() => button.implicitWidth > idleWidth)

        button.busy = false
        verify(!spinner.visible)
        tryCompare(button, "implicitWidth", idleWidth)
    }

    function test_disabledOpacity() {
        useSkin("cyberpunk")
        const primary = createTemporaryObject(buttonComponent, host(), { primary: true, enabled: false })
        const danger = createTemporaryObject(buttonComponent, host(), { danger: true, enabled: false })
        fuzzyCompare(primary.opacity, 0.45, 1e-6)
        fuzzyCompare(danger.opacity, 0.4, 1e-6)
        primary.enabled = true
        compare(primary.opacity, 1)
    }

    function test_mouseAndKeyboardActivate() {
        useSkin("resonance")
        const button = createTemporaryObject(buttonComponent, host(), { primary: true })
        clicks.target = button
        mousePress(button)
        verify(button.down)
        mouseRelease(button)
        verify(!button.down)
        compare(clicks.count, 1)

        button.forceActiveFocus()
        pressOn(button, Qt.Key_Space)
        compare(clicks.count, 2)
        pressOn(button, Qt.Key_Return)
        compare(clicks.count, 3)
    }

    function test_disabledButtonIgnoresInput() {
        const button = createTemporaryObject(buttonComponent, host(), { enabled: false })
        clicks.target = button
        mouseClick(button)
        compare(clicks.count, 0)
    }
}
