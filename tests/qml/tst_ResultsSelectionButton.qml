import QtQuick
import QtTest
import Corvane

// The bulk-selection button of the results page in each skin.
Item {
    id: root
    width: 300
    height: 100

    CleanSelectionButton {
        id: button
        text: "只选安全项"
        symbol: "checkmark.shield"
    }

    SignalSpy {
        id: clickSpy
        target: button
        signalName: "clicked"
    }

    TestCase {
        id: testCase
        name: "ResultsSelectionButton"
        when: windowShown

        function label() {
            return button.contentItem.children[1]
        }

        function test_look_data() {
            return [
                { tag: "steam emphasized disabled", skin: "steam", emphasized: true, enabled: false,
                  radius: 4, fill: 0.12, stroke: 0.4, opacity: 0.45, mono: true },
                { tag: "classic plain enabled", skin: "classic", emphasized: false, enabled: true,
                  radius: 8, fill: 0.05, stroke: 0.2, opacity: 1, mono: false },
                { tag: "precision emphasized", skin: "precision", emphasized: true, enabled: true,
                  radius: 4, fill: 0.12, stroke: 0.4, opacity: 1, mono: false },
                { tag: "eva plain", skin: "eva", emphasized: false, enabled: true,
                  radius: 4, fill: 0.05, stroke: 0.2, opacity: 1, mono: true },
            ]
        }

        function test_look(data) {
            testCase.Window.window.Skin.skin = data.skin
            button.emphasized = data.emphasized
            button.enabled = data.enabled
            const tint = data.emphasized ? button.Skin.palette.accent : button.Skin.palette.label
            compare(String(button.tint), String(tint))
            compare(button.background.radius, data.radius)
            fuzzyCompare(button.background.fills[0].a, tint.a * data.fill, 0.01)
            fuzzyCompare(button.background.stroke.a, tint.a * data.stroke, 0.01)
            fuzzyCompare(button.opacity, data.opacity, 0.001)
            compare(button.implicitHeight >= 34, true)
            compare(String(label().color), String(data.enabled ? tint : button.Skin.palette.secondaryLabel))
            compare(button.font.family, data.mono ? Fonts.mono : Fonts.sans)
        }

        function test_pressRaisesTheFill() {
            testCase.Window.window.Skin.skin = "steam"
            button.emphasized = false
            button.enabled = true
            const tint = button.Skin.palette.label
            mousePress(button)
            fuzzyCompare(button.background.fills[0].a, tint.a * 0.2, 0.01)
            mouseRelease(button)
            fuzzyCompare(button.background.fills[0].a, tint.a * 0.05, 0.01)
        }

        // Clicks land inside the rounded shape only: not in the corner it rounds away.
        function test_hitAreaIsTheRoundedShape_data() {
            return [{ tag: "classic", skin: "classic" }, { tag: "steam", skin: "steam" }]
        }
        function test_hitAreaIsTheRoundedShape(data) {
            testCase.Window.window.Skin.skin = data.skin
            button.enabled = true
            verify(button.contains(Qt.point(button.width / 2, button.height / 2)))
            verify(!button.contains(Qt.point(0.5, 0.5)))
            verify(!button.contains(Qt.point(button.width - 0.5, button.height - 0.5)))
            const clicks = clickSpy.count
            mouseClick(button, 0.5, 0.5)
            compare(clickSpy.count, clicks)
            mouseClick(button, button.width / 2, button.height / 2)
            compare(clickSpy.count, clicks + 1)
        }
    }
}
