import QtQuick
import QtTest
import Corvane

// A step's connector under reduced motion fills and empties at once when its step is done or
// undone, so a picture or a screen reader's user never meets it half-way.
TestCase {
    id: testCase
    name: "TimelineConnector"
    when: windowShown
    width: 100
    height: 200

    Component {
        id: connectorComponent
        TimelineConnector {
            width: 21
            height: 120
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.reduceMotion = false
    }

    function test_reducedMotionFillsAtOnce() {
        testCase.Window.window.Skin.reduceMotion = true
        const connector = createTemporaryObject(connectorComponent, testCase)
        const fill = findChild(connector, "timelineConnector.fill")
        compare(fill.height, 0)
        connector.done = true
        compare(fill.height, connector.height)
        connector.done = false
        compare(fill.height, 0)
    }

    // The fill grows and shrinks in 0.38 s on the desktop's ease-out curve (0, 0, 0.58, 1).
    function test_fillEasesOut() {
        const connector = createTemporaryObject(connectorComponent, testCase)
        const animation = connector.fillAnimation
        compare(animation.duration, 380)
        compare(animation.easing.type, Easing.Bezier)
        const curve = animation.easing.bezierCurve
        compare(curve.length, 6)
        const expected = [0, 0, 0.58, 1, 1, 1]
        for (let i = 0; i < expected.length; ++i)
            fuzzyCompare(curve[i], expected[i], 0.0001)
    }
}
